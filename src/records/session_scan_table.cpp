#include "records/session_scan_table.hpp"

#include <list>
#include <mutex>

#include "records/session_scan_reader.hpp"

namespace ks {
namespace {

// Bytes just before the committed end that must be unchanged for an append to
// be read incrementally; a rewrite that grew the file almost surely changes them.
constexpr std::size_t kCheckBytes = 256;
constexpr std::size_t kMaxKeptFiles = 16;

struct KeptTable {
  std::string path;
  FileStamp stamp;
  ScanOutcome outcome;
  std::string check;  // the kCheckBytes before outcome.committed_end
  std::shared_ptr<SessionTable> table;
};

std::mutex kept_mutex;
std::list<KeptTable> kept;  // most recently used first

std::string check_bytes(const SessionFileReader& reader, std::uint64_t committed_end) {
  const std::uint64_t n = std::min<std::uint64_t>(kCheckBytes, committed_end);
  return reader.read_at(committed_end - n, static_cast<std::size_t>(n));
}

bool appended_only(const KeptTable& old, const SessionFileReader& reader) {
  const FileStamp& now = reader.stamp();
  return now.device == old.stamp.device && now.inode == old.stamp.inode &&
         now.size > old.stamp.size && check_bytes(reader, old.outcome.committed_end) == old.check;
}

void scan_whole(KeptTable& entry, const SessionFileReader& reader) {
  entry.table = std::make_shared<SessionTable>();
  entry.outcome = reader.scan_into(*entry.table, 0);
}

void scan_appended(KeptTable& entry, const SessionFileReader& reader) {
  // Callers may still hold the old table; extend a copy then.
  if (entry.table.use_count() > 1) entry.table = std::make_shared<SessionTable>(*entry.table);
  entry.table->rows.resize(entry.outcome.committed_rows);
  entry.outcome = reader.scan_into(*entry.table, entry.outcome.committed_end);
}

std::list<KeptTable>::iterator find_kept(const std::string& key) {
  for (auto it = kept.begin(); it != kept.end(); ++it)
    if (it->path == key) return it;
  return kept.end();
}

}  // namespace

void SessionTable::add(SessionFacts facts) {
  auto [it, inserted] = index_.try_emplace(facts.user, static_cast<std::uint32_t>(users.size()));
  if (inserted) users.push_back(std::move(facts.user));
  rows.push_back({it->second, facts.figures});
}

std::optional<std::uint32_t> SessionTable::find_user(const std::string& name) const {
  const auto it = index_.find(name);
  if (it == index_.end()) return std::nullopt;
  return it->second;
}

SessionTable read_session_table_uncached(const std::filesystem::path& sessions_file) {
  SessionTable table;
  if (auto reader = SessionFileReader::open(sessions_file)) reader->scan_into(table, 0);
  return table;
}

std::shared_ptr<const SessionTable> read_session_table(const std::filesystem::path& sessions_file) {
  auto reader = SessionFileReader::open(sessions_file);
  if (!reader) return std::make_shared<const SessionTable>();
  const std::string key = std::filesystem::absolute(sessions_file).lexically_normal().string();
  std::lock_guard lock(kept_mutex);
  auto it = find_kept(key);
  if (it != kept.end() && it->stamp == reader->stamp()) {
    kept.splice(kept.begin(), kept, it);
    return kept.front().table;
  }
  KeptTable entry = it != kept.end() ? std::move(*it) : KeptTable{key, {}, {}, {}, nullptr};
  if (it != kept.end()) kept.erase(it);
  if (entry.table && appended_only(entry, *reader)) {
    scan_appended(entry, *reader);
  } else {
    scan_whole(entry, *reader);
  }
  std::shared_ptr<const SessionTable> result = entry.table;
  if (!entry.outcome.complete) return result;  // the file shrank while read: keep nothing
  entry.stamp = reader->stamp();
  entry.check = check_bytes(*reader, entry.outcome.committed_end);
  kept.push_front(std::move(entry));
  if (kept.size() > kMaxKeptFiles) kept.pop_back();
  return result;
}

void forget_session_tables() {
  std::lock_guard lock(kept_mutex);
  kept.clear();
}

}  // namespace ks
