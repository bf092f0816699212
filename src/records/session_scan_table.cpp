/*
 * Builds the two readings the session store keeps: SessionTable, with one row of figures per
 * record and profile names held once, and SessionCounts, with the records per profile. Both fold
 * every line through scan_session_line over the same six fields. The store persists each result
 * through encode and decode, and decode rejects any bytes that do not rebuild a consistent value.
 * read_session_table and read_session_count go through store.read, while the reading functions
 * hand the same reader and fold pairs to read_together.
 */
#include "records/session_scan_table.hpp"

#include "records/session_scan_line.hpp"
#include "records/session_store.hpp"
#include "support/byte_codec.hpp"

namespace ks {
namespace {

constexpr SessionReader<SessionTable> kTableReader{"session table", 1, &SessionTable::encode,
                                                   &SessionTable::decode};
constexpr SessionReader<SessionCounts> kCountsReader{"session counts", 1, &SessionCounts::encode,
                                                     &SessionCounts::decode};

constexpr std::span<const std::string_view> kFactFields(SESSION_FACT_FIELDS);

// The fold is a function-local static, built on the first call and shared by every later one.
const LineFold<SessionTable>& table_fold() {
  static const auto fold =
      scanned_line_fold<SessionTable>("session table", {kFactFields.begin(), kFactFields.end()},
                                      [](SessionTable& table, const JsonLineFields& line) {
                                        if (auto facts = scan_session_line(line))
                                          table.add(std::move(*facts));
                                      });
  return fold;
}

const LineFold<SessionCounts>& counts_fold() {
  static const auto fold = scanned_line_fold<SessionCounts>(
      "session counts", {kFactFields.begin(), kFactFields.end()},
      [](SessionCounts& counts, const JsonLineFields& line) {
        // A record with no user adds to no count.
        if (auto facts = scan_session_line(line); facts && facts->user)
          ++counts.by_user[*facts->user];
      });
  return fold;
}

}  // namespace

void SessionTable::add(SessionFacts facts) {
  // A record whose user is nullopt gets no row, so rows can be fewer than lines.
  if (!facts.user) return;  // a record of no profile
  // A new name gets the next index, users.size(), and a known name keeps its own. With users [a],
  // adding b gives 1 and adding a again gives 0.
  auto [it, inserted] = index_.try_emplace(*facts.user, static_cast<std::uint32_t>(users.size()));
  if (inserted) users.push_back(std::move(*facts.user));
  rows.push_back({it->second, facts.figures});
}

std::optional<std::uint32_t> SessionTable::find_user(const std::string& name) const {
  const auto it = index_.find(name);
  if (it == index_.end()) return std::nullopt;
  return it->second;
}

// Writes the user count and names, then the row count and each row's fields in a fixed order,
// which decode reads back in the same order.
std::string SessionTable::encode(const SessionTable& table) {
  ByteWriter out;
  out.u64(table.users.size());
  for (const std::string& user : table.users) out.text(user);
  out.u64(table.rows.size());
  for (const SessionRow& row : table.rows) {
    const SessionFigures& f = row.figures;
    out.u64(row.user);
    out.flag(f.duration.is_float);
    out.i64(f.duration.integer);
    out.f64(f.duration.real);
    out.u64(f.keystroke_count);
    out.u64(f.error_event_count);
    out.flag(f.completed_clean);
    out.byte(static_cast<std::uint8_t>(f.error_pressure));
  }
  return out.take();
}

std::optional<SessionTable> SessionTable::decode(std::string_view bytes) {
  ByteReader in(bytes);
  SessionTable table;
  const std::uint64_t users = in.count(8);
  // The loop ends early once the reader fails, and finished() below then rejects the bytes.
  for (std::uint64_t i = 0; i < users && in.ok(); ++i) {
    std::string name = in.text();
    // A repeated name is refused, because the index must map each name to exactly one position.
    if (!table.index_.try_emplace(name, static_cast<std::uint32_t>(i)).second) return std::nullopt;
    table.users.push_back(std::move(name));
  }
  const std::uint64_t rows = in.count(43);
  table.rows.reserve(rows);
  for (std::uint64_t i = 0; i < rows && in.ok(); ++i) {
    SessionRow row;
    const std::uint64_t user = in.u64();
    // A row must point at a name already decoded.
    if (user >= table.users.size()) return std::nullopt;
    row.user = static_cast<std::uint32_t>(user);
    SessionFigures& f = row.figures;
    f.duration.is_float = in.flag();
    f.duration.integer = in.i64();
    f.duration.real = in.f64();
    f.keystroke_count = in.u64();
    f.error_event_count = in.u64();
    f.completed_clean = in.flag();
    const std::uint8_t pressure = in.byte();
    // Bytes above high name no RecordedPressure value.
    if (pressure > static_cast<std::uint8_t>(RecordedPressure::high)) return std::nullopt;
    f.error_pressure = static_cast<RecordedPressure>(pressure);
    table.rows.push_back(row);
  }
  // A failed read or trailing bytes reject the whole table.
  if (!in.finished()) return std::nullopt;
  return table;
}

std::string SessionCounts::encode(const SessionCounts& counts) {
  ByteWriter out;
  out.u64(counts.by_user.size());
  for (const auto& [user, n] : counts.by_user) {
    out.text(user);
    out.u64(n);
  }
  return out.take();
}

std::optional<SessionCounts> SessionCounts::decode(std::string_view bytes) {
  ByteReader in(bytes);
  SessionCounts counts;
  const std::uint64_t users = in.count(16);
  for (std::uint64_t i = 0; i < users && in.ok(); ++i) {
    std::string name = in.text();
    const std::uint64_t n = in.u64();
    // A repeated name makes the counts ambiguous, so the bytes are refused.
    if (!counts.by_user.try_emplace(std::move(name), n).second) return std::nullopt;
  }
  if (!in.finished()) return std::nullopt;
  return counts;
}

std::size_t SessionCounts::count_of(const std::string& name) const {
  const auto it = by_user.find(name);
  // An unknown name has no records, which gives 0.
  return it == by_user.end() ? 0 : it->second;
}

std::shared_ptr<const SessionTable> read_session_table(SessionStore& store, std::stop_token stop) {
  return store.read(kTableReader, table_fold(), std::move(stop));
}

std::size_t read_session_count(SessionStore& store, const std::string& user, std::stop_token stop) {
  // The count comes from the whole-file counts reading, which is kept in the store between calls.
  return store.read(kCountsReader, counts_fold(), std::move(stop))->count_of(user);
}

SessionReading session_table_reading() { return {kTableReader, table_fold()}; }
SessionReading session_count_reading() { return {kCountsReader, counts_fold()}; }

}  // namespace ks
