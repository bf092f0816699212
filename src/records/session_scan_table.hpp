#pragma once
// The summary facts of every record in a session file, in file order, and the
// records per profile; the session store keeps them and extends them by appends.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/session_scan_facts.hpp"

namespace ks {

struct SessionRow {
  std::uint32_t user = 0;  // index into SessionTable::users
  SessionFigures figures;
};

struct SessionTable {
  std::vector<std::string> users;  // distinct profile names, first-seen order
  std::vector<SessionRow> rows;    // one per record, file order

  void add(SessionFacts facts);
  std::optional<std::uint32_t> find_user(const std::string& name) const;

  // A compact form kept between runs; decode gives nullopt for anything else.
  static std::string encode(const SessionTable& table);
  static std::optional<SessionTable> decode(std::string_view bytes);

 private:
  std::unordered_map<std::string, std::uint32_t> index_;
};

// How many records each profile has: unlike the table, this does not grow with the
// file, only with the number of profiles.
struct SessionCounts {
  std::unordered_map<std::string, std::size_t> by_user;
  // The profile's records; 0 for a name with none.
  std::size_t count_of(const std::string& name) const;

  static std::string encode(const SessionCounts& counts);
  static std::optional<SessionCounts> decode(std::string_view bytes);
};

class SessionStore;
class SessionReading;

// The store's table and counts of its file as it is now (every line, forward). A
// missing file gives nothing; FileError when it cannot be read.
std::shared_ptr<const SessionTable> read_session_table(SessionStore& store,
                                                       std::stop_token stop = {});
std::size_t read_session_count(SessionStore& store, const std::string& user,
                               std::stop_token stop = {});
// The same readings, to be read together with others (SessionStore::read_together).
SessionReading session_table_reading();
SessionReading session_count_reading();

}  // namespace ks
