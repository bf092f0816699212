#pragma once
// The summary facts of every record in a session file, in file order. Reading a
// practised profile's file is costly, so the table of each file is kept and
// re-used while the file is unchanged, and only appended bytes are read when it
// grew; any other change (rewritten, replaced, truncated) reads it again whole.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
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

 private:
  std::unordered_map<std::string, std::uint32_t> index_;
};

// How many records each profile has: kept like the table, but what it keeps does not
// grow with the file, only with the number of profiles.
struct SessionCounts {
  std::unordered_map<std::string, std::size_t> by_user;
  // The profile's records; 0 for a name with none.
  std::size_t count_of(const std::string& name) const;
};

// A missing file gives an empty table; other read failures throw FileError.
std::shared_ptr<const SessionTable> read_session_table(const std::filesystem::path& sessions_file);

// The counts of the file as it is now, kept and extended as the table is. A missing
// file gives none; other read failures throw FileError.
std::shared_ptr<const SessionCounts> read_session_counts(
    const std::filesystem::path& sessions_file);

// Reads the counts ahead of need, so that the first count of a run (after the first
// sentence) finds them kept and reads only what was appended since. Gives up soon
// after `stop` is requested; failures are left for the next real read to report.
void prepare_session_counts(const std::filesystem::path& sessions_file, std::stop_token stop);

// Builds the table from scratch without the re-use cache.
SessionTable read_session_table_uncached(const std::filesystem::path& sessions_file);

// Drops every kept table and count, so the next read starts from scratch.
void forget_session_tables();

}  // namespace ks
