#include "records/session_records.hpp"

#include <vector>

#include "records/session_scan_table.hpp"

namespace ks {
namespace {

// Completion's readings, then, when asked for, the progress screen's and the whole
// table the testing figures of My Data, today's summary and the submission are summed
// from. Read together: the readings of every line share one pass over the file.
void read_ahead(SessionStore& store, const std::string& user, const std::stop_token& stop,
                const std::string& today, bool for_screens) {
  std::vector<SessionReading> readings = {session_count_reading(), pattern_history_reading(user),
                                          recent_sessions_reading(user)};
  if (!today.empty()) readings.push_back(today_facts_reading(user, today));
  if (for_screens) {
    readings.push_back(progress_reading(user));
    readings.push_back(newest_pattern_history_reading(user));
    readings.push_back(session_table_reading());
  }
  store.read_together(readings, stop);
}

}  // namespace

void read_ahead_for_completion(SessionStore& store, const std::string& user, std::stop_token stop,
                               const std::string& today) {
  read_ahead(store, user, stop, today, false);
}

void SessionRecords::start_background_read(const std::string& user, const std::string& today) {
  SessionStore::start_background_read([user, today](SessionStore& store, std::stop_token stop) {
    read_ahead(store, user, stop, today, true);
  });
}

}  // namespace ks
