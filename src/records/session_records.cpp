#include "records/session_records.hpp"

#include "records/session_scan_table.hpp"

namespace ks {

void read_ahead_for_completion(SessionStore& store, const std::string& user, std::stop_token stop,
                               const std::string& today) {
  read_session_count(store, user, stop);
  read_pattern_history(store, user, PATTERN_HISTORY_MAX_SESSIONS, stop);
  read_recent_sessions(store, user, RECENT_SESSION_LIMIT, stop);
  if (!today.empty()) read_today_facts(store, user, today, stop);
}

void SessionRecords::start_background_read(const std::string& user, const std::string& today) {
  SessionStore::start_background_read([user, today](SessionStore& store, std::stop_token stop) {
    read_ahead_for_completion(store, user, std::move(stop), today);
  });
}

}  // namespace ks
