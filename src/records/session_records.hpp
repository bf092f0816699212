#pragma once
// The session store as the program uses it: the readings its screens and the
// completion of a sentence ask for, by name, and what to read ahead at start-up and on
// a change of profile. Each reading is its reader's own (see the reader's header); this
// class only gathers the ones the program calls, so the store itself knows none.
#include <memory>
#include <stop_token>
#include <string>

#include "records/pattern_history_reader.hpp"
#include "records/progress_figures.hpp"
#include "records/progress_table.hpp"
#include "records/recent_sessions_reader.hpp"
#include "records/session_store.hpp"
#include "records/today_summary.hpp"

namespace ks {

// What completion reads, for the profile, then today's facts when `today` is given;
// the order of a read ahead. FileError, ReadsStopped as the readings throw.
void read_ahead_for_completion(SessionStore& store, const std::string& user, std::stop_token stop,
                               const std::string& today = {});

class SessionRecords : public SessionStore {
 public:
  using SessionStore::SessionStore;

  std::shared_ptr<const PatternHistoryItems> pattern_history(
      const std::string& user, int max_sessions = PATTERN_HISTORY_MAX_SESSIONS) {
    return read_pattern_history(*this, user, max_sessions);
  }
  RecentSessions recent_sessions(const std::string& user, int limit = RECENT_SESSION_LIMIT) {
    return read_recent_sessions(*this, user, limit);
  }
  std::shared_ptr<const ProgressTable> progress(const std::string& user) {
    return read_progress(*this, user);
  }
  std::shared_ptr<const NewestPatternHistory> newest_pattern_history(const std::string& user) {
    return read_newest_pattern_history(*this, user);
  }
  std::shared_ptr<const TodayFacts> today_facts(const std::string& user, const std::string& today) {
    return read_today_facts(*this, user, today);
  }

  // Reads ahead for the profile on the background thread: what completion reads
  // (read_ahead_for_completion), then what the progress screen reads, then the session
  // table (the testing figures). Every screen over the records then finds its reading
  // kept.
  void start_background_read(const std::string& user, const std::string& today = {});
};

}  // namespace ks
