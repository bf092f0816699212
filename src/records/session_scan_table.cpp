#include "records/session_scan_table.hpp"

#include "records/session_scan_line.hpp"
#include "records/session_store.hpp"

namespace ks {
namespace {

constexpr SessionReader<SessionTable> kTableReader{"session table", 1};
constexpr SessionReader<SessionCounts> kCountsReader{"session counts", 1};

const LineFold<SessionTable>& table_fold() {
  static const auto fold = forward_line_fold<SessionTable>(
      "session table", [](SessionTable& table, std::string_view line) {
        if (auto facts = scan_session_line(line)) table.add(std::move(*facts));
      });
  return fold;
}

const LineFold<SessionCounts>& counts_fold() {
  static const auto fold = forward_line_fold<SessionCounts>(
      "session counts", [](SessionCounts& counts, std::string_view line) {
        if (auto facts = scan_session_line(line); facts && facts->user)
          ++counts.by_user[*facts->user];
      });
  return fold;
}

}  // namespace

void SessionTable::add(SessionFacts facts) {
  if (!facts.user) return;  // a record of no profile
  auto [it, inserted] = index_.try_emplace(*facts.user, static_cast<std::uint32_t>(users.size()));
  if (inserted) users.push_back(std::move(*facts.user));
  rows.push_back({it->second, facts.figures});
}

std::optional<std::uint32_t> SessionTable::find_user(const std::string& name) const {
  const auto it = index_.find(name);
  if (it == index_.end()) return std::nullopt;
  return it->second;
}

std::size_t SessionCounts::count_of(const std::string& name) const {
  const auto it = by_user.find(name);
  return it == by_user.end() ? 0 : it->second;
}

std::shared_ptr<const SessionTable> read_session_table(SessionStore& store, std::stop_token stop) {
  return store.read(kTableReader, table_fold(), std::move(stop));
}

std::size_t read_session_count(SessionStore& store, const std::string& user, std::stop_token stop) {
  return store.read(kCountsReader, counts_fold(), std::move(stop))->count_of(user);
}

}  // namespace ks
