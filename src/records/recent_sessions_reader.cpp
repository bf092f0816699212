/*
 * Keeps, for one profile and limit, the newest records' session signals together with how many
 * unparsable lines lie after each one. The fold can be built two ways. One reads backward from the
 * committed end until it has limit records of the profile. The other steps forward line by line
 * through add_newest, which puts each new record at the front and drops the oldest past the limit.
 * Both count unparsable lines, so the count behind the oldest kept record (or the whole file's,
 * when fewer exist) equals what a backward read passes over.
 */
#include "records/recent_sessions_reader.hpp"

#include <algorithm>

#include "records/session_store.hpp"
#include "support/byte_codec.hpp"
#include "support/json_line_scan.hpp"

namespace ks {
namespace {

// What the reading keeps of a file: the profile's newest records, each with the
// number of lines after it (in file order) that do not parse.
struct KeptRecentSessions {
  struct Entry {
    RecentSessionSignals session;
    // Unparsable lines that follow this record in file order, up to the end of what was read.
    long long unparsable_after = 0;
  };
  std::vector<Entry> newest;  // newest first, at most the limit
  // Unparsable lines in the whole file; needed while fewer records than the limit
  // exist, since reading newest first then reaches the first line.
  long long unparsable_total = 0;

  // Only the three signal flags and the counts are written; the limit and the profile live in the
  // fold key.
  static std::string encode(const KeptRecentSessions& kept) {
    ByteWriter out;
    out.u64(kept.newest.size());
    for (const Entry& e : kept.newest) {
      out.flag(e.session.movement);
      out.flag(e.session.space_slow);
      out.flag(e.session.punctuation_slow);
      out.i64(e.unparsable_after);
    }
    out.i64(kept.unparsable_total);
    return out.take();
  }
  static std::optional<KeptRecentSessions> decode(std::string_view bytes) {
    ByteReader in(bytes);
    KeptRecentSessions kept;
    const std::uint64_t n = in.count(11);
    for (std::uint64_t i = 0; i < n && in.ok(); ++i) {
      Entry e;
      e.session.movement = in.flag();
      e.session.space_slow = in.flag();
      e.session.punctuation_slow = in.flag();
      e.unparsable_after = in.i64();
      kept.newest.push_back(e);
    }
    kept.unparsable_total = in.i64();
    if (!in.finished()) return std::nullopt;
    return kept;
  }
};

constexpr SessionReader<KeptRecentSessions> kReader{
    "recent sessions", 8, &KeptRecentSessions::encode, &KeptRecentSessions::decode};

constexpr std::string_view kSignalFields[] = {"user", "session_signals"};

std::optional<RecentSessionSignals> signals_of(const std::optional<Json>& record, JsonLineKind kind,
                                               const std::string& profile, bool& unparsable) {
  // unparsable is set for every line, even when no record comes back; a record of another user
  // gives nullopt, but its line is still judged.
  unparsable = kind == JsonLineKind::unparsable;
  if (!record || record_user(*record) != profile) return std::nullopt;
  return recent_session_signals(*record);
}

std::optional<RecentSessionSignals> signals_of_line(std::string_view line,
                                                    const std::string& profile, bool& unparsable) {
  JsonLineKind kind = JsonLineKind::blank;
  const auto record = read_json_line_fields(line, kSignalFields, &kind);
  return signals_of(record, kind, profile, unparsable);
}

void add_newest(KeptRecentSessions& kept, const std::optional<RecentSessionSignals>& signals,
                bool unparsable, std::size_t limit) {
  // An unparsable line seen going forward lies after every record already kept, so each entry's
  // count and the total rise by one.
  if (unparsable) {
    ++kept.unparsable_total;
    for (auto& entry : kept.newest) ++entry.unparsable_after;
  }
  if (!signals) return;
  // A new record goes to the front with 0 after it; with limit 2 and kept [B, A], a new C gives
  // [C, B] and A is dropped.
  kept.newest.insert(kept.newest.begin(), {*signals, 0});
  if (kept.newest.size() > limit) kept.newest.pop_back();
}

// The newest records of the profile, read from the end, or forward in a pass that reads
// every line anyway.
LineFold<KeptRecentSessions> recent_fold(const std::string& profile, std::size_t limit) {
  // The key joins limit and profile with NUL, so limit 12 with profile "a" and limit 1 with
  // profile "2a" stay apart.
  LineFold<KeptRecentSessions> fold{
      std::to_string(limit) + '\0' + profile,
      [profile, limit](const LineFile& file, std::uint64_t committed_end) {
        KeptRecentSessions kept;
        // Going backward, the running total counts the unparsable lines met so far, so each record
        // is stored with those that follow it. Returning false stops the walk once limit records
        // are held.
        file.for_each_line_backward(committed_end, [&](std::string_view line) {
          bool unparsable = false;
          const auto signals = signals_of_line(line, profile, unparsable);
          kept.unparsable_total += unparsable ? 1 : 0;
          if (signals) kept.newest.push_back({*signals, kept.unparsable_total});
          return kept.newest.size() < limit;
        });
        return kept;
      },
      [profile, limit](KeptRecentSessions& kept, std::string_view line) {
        bool unparsable = false;
        const auto signals = signals_of_line(line, profile, unparsable);
        add_newest(kept, signals, unparsable, limit);
      }};
  // The scanned path reads only the user and session_signals fields, then takes the same
  // add_newest step as the raw-line path.
  fold.fields.assign(std::begin(kSignalFields), std::end(kSignalFields));
  fold.add_scanned = [profile, limit](KeptRecentSessions& kept, const JsonLineFields& line) {
    JsonLineKind kind = JsonLineKind::blank;
    const auto record = line.fields(kSignalFields, &kind);
    bool unparsable = false;
    const auto signals = signals_of(record, kind, profile, unparsable);
    add_newest(kept, signals, unparsable, limit);
  };
  fold.reads_from_end = true;
  return fold;
}

}  // namespace

RecentSessions read_recent_sessions(SessionStore& store, const std::string& user, int limit,
                                    std::stop_token stop) {
  RecentSessions recent;
  // A zero or negative limit returns empty results without touching the store.
  if (limit <= 0) return recent;
  const auto wanted = static_cast<std::size_t>(limit);
  const auto kept = store.read(kReader, recent_fold(user, wanted), std::move(stop));
  for (const auto& entry : kept->newest) recent.newest.push_back(entry.session);
  // With limit records held, a backward read stops at the oldest one, so it passed that record's
  // count; with fewer, it read to the first line and passed them all. For example, limit 3 with
  // kept counts 0, 1 and 4 gives 4.
  recent.unparsable_passed =
      kept->newest.size() == wanted ? kept->newest.back().unparsable_after : kept->unparsable_total;
  return recent;
}

SessionReading recent_sessions_reading(const std::string& user, int limit) {
  // A limit below 1 is raised to 1 here, whereas read_recent_sessions returns nothing for it.
  return {kReader, recent_fold(user, static_cast<std::size_t>(std::max(limit, 1)))};
}

}  // namespace ks
