#include "records/session_scan_table.hpp"

#include "records/session_scan_line.hpp"
#include "support/line_fold_cache.hpp"

namespace ks {
namespace {

constexpr std::size_t kMaxKeptFiles = 16;

void add_line(SessionTable& table, std::string_view line) {
  if (auto facts = scan_session_line(line)) table.add(std::move(*facts));
}

const LineFold<SessionTable>& table_fold() {
  static const auto fold = forward_line_fold<SessionTable>("session table", add_line);
  return fold;
}

LineFoldCache<SessionTable>& kept_tables() {
  static LineFoldCache<SessionTable> cache(kMaxKeptFiles);
  return cache;
}

void count_line(SessionCounts& counts, std::string_view line) {
  if (auto facts = scan_session_line(line); facts && facts->user) ++counts.by_user[*facts->user];
}

const LineFold<SessionCounts>& counts_fold() {
  static const auto fold = forward_line_fold<SessionCounts>("session counts", count_line);
  return fold;
}

LineFoldCache<SessionCounts>& kept_counts() {
  static LineFoldCache<SessionCounts> cache(kMaxKeptFiles);
  return cache;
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

SessionTable read_session_table_uncached(const std::filesystem::path& sessions_file) {
  SessionTable table;
  if (auto file = LineFile::open(sessions_file))
    file->for_each_line(0, file->stamp().size,
                        [&](std::string_view line) { add_line(table, line); });
  return table;
}

std::shared_ptr<const SessionTable> read_session_table(const std::filesystem::path& sessions_file) {
  return kept_tables().read(sessions_file, table_fold());
}

std::shared_ptr<const SessionCounts> read_session_counts(
    const std::filesystem::path& sessions_file) {
  return kept_counts().read(sessions_file, counts_fold());
}

void prepare_session_counts(const std::filesystem::path& sessions_file, std::stop_token stop) {
  kept_counts().prepare(sessions_file, counts_fold(), std::move(stop));
}

void forget_session_tables() {
  kept_tables().forget();
  kept_counts().forget();
}

}  // namespace ks
