#pragma once
// The one owner of the session file: it appends the records and answers every reading
// of them (the summary table, the per-profile counts, the pattern history items and
// the newest sessions' signals). What each reading needs is kept and extended by the
// appended bytes only; a file replaced, truncated or rewritten is read again. At
// start-up and on a change of profile a background thread reads ahead so the first
// completion finds it kept.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "core/recent_sessions.hpp"
#include "engine/pattern_history_items.hpp"
#include "records/session_scan_table.hpp"
#include "records/today_summary.hpp"
#include "support/json.hpp"
#include "support/json_lines.hpp"
#include "support/line_fold_cache.hpp"

namespace ks {

// The profile's newest sessions, newest first, and how many lines that do not parse
// a reading from the end passes over before it has them (the whole file's when the
// profile has fewer sessions than asked for).
struct RecentSessions {
  std::vector<RecentSessionSignals> newest;
  long long unparsable_passed = 0;
};

// What the recent-sessions reading keeps of a file: the profile's newest records, each
// with the number of lines after it (in file order) that do not parse.
struct KeptRecentSessions {
  struct Entry {
    RecentSessionSignals session;
    long long unparsable_after = 0;
  };
  std::vector<Entry> newest;  // newest first, at most the limit
  // Unparsable lines in the whole file; needed while fewer records than the limit
  // exist, since reading newest first then reaches the first line.
  long long unparsable_total = 0;
};

// Receives a record of the profile and its 1-based line number (0 when reading newest
// first); returns false to stop.
using SessionVisitor = std::function<bool(Json& record, std::size_t line_number)>;

class SessionStore {
 public:
  explicit SessionStore(std::filesystem::path sessions_file);
  // Stops the background read and waits for it (within one block of reading).
  ~SessionStore();
  SessionStore(const SessionStore&) = delete;
  SessionStore& operator=(const SessionStore&) = delete;

  const std::filesystem::path& file() const { return file_; }

  // Appends the record as one compact line, creating the file when absent. FileError.
  void append(const Json& record) const;

  // Readings of the file as it is now. A missing file gives nothing; FileError when
  // it exists but cannot be read; ReadsStopped once `stop` is requested.
  std::shared_ptr<const SessionTable> table(std::stop_token stop = {});
  std::size_t count_of(const std::string& user, std::stop_token stop = {});
  // Up to max_sessions items of the profile, newest first.
  std::shared_ptr<const PatternHistoryItems> pattern_history(
      const std::string& user, int max_sessions = PATTERN_HISTORY_MAX_SESSIONS,
      std::stop_token stop = {});
  RecentSessions recent_sessions(const std::string& user, int limit = RECENT_SESSION_LIMIT,
                                 std::stop_token stop = {});
  // The profile's sessions of one local date ("YYYY-MM-DD"), for today's summary.
  std::shared_ptr<const TodayFacts> today_facts(const std::string& user, const std::string& today,
                                                std::stop_token stop = {});

  // Walks the whole records of one profile (records without "user" are Guest's),
  // skipping what the common reading rule skips; nothing is kept.
  void for_each_record_of(const std::string& user, LineOrder order,
                          const SessionVisitor& visit) const;

  // Starts reading ahead for the profile on a background thread, first stopping one
  // still running; with `today`, the facts of that date are read last. Whatever that
  // thread throws is caught and kept for take_background_failure; a stop leaves what
  // was kept exact.
  void start_background_read(const std::string& user, const std::string& today = {});
  void wait_for_background_read();
  // The failure of the last background read, once; nullopt when it had none.
  std::optional<std::string> take_background_failure();
  // What the background thread does: every reading completion needs, for the profile,
  // then today's facts when `today` is given.
  void read_ahead(const std::string& user, std::stop_token stop, const std::string& today = {});

 private:
  std::filesystem::path file_;
  LineFoldCache<SessionTable> tables_{1};
  LineFoldCache<SessionCounts> counts_{1};
  LineFoldCache<PatternHistoryItems> histories_{4};  // profiles used in one run
  LineFoldCache<KeptRecentSessions> recent_{8};
  LineFoldCache<TodayFacts> today_{4};
  void keep_failure(const char* what) noexcept;

  std::mutex failure_mutex_;
  std::optional<std::string> failure_;
  // Last, so it is stopped and joined before the rest goes.
  std::jthread background_;
};

}  // namespace ks
