#include "records/session_records.hpp"

#include <functional>
#include <vector>

#include "records/session_scan_table.hpp"

namespace ks {
namespace {

// Completion's readings first, then, when asked for, the progress screen's and the
// whole table the testing figures of My Data, today's summary and the submission are
// summed from; each is a step of the read-ahead's progress.
void read_ahead(SessionStore& store, const std::string& user, const std::stop_token& stop,
                const std::string& today, bool for_screens) {
  std::vector<std::function<void()>> readings = {
      [&] { read_session_count(store, user, stop); },
      [&] { read_pattern_history(store, user, PATTERN_HISTORY_MAX_SESSIONS, stop); },
      [&] { read_recent_sessions(store, user, RECENT_SESSION_LIMIT, stop); }};
  if (!today.empty()) readings.emplace_back([&] { read_today_facts(store, user, today, stop); });
  if (for_screens) {
    readings.emplace_back([&] { read_progress(store, user, stop); });
    readings.emplace_back([&] { read_newest_pattern_history(store, user, stop); });
    readings.emplace_back([&] { read_session_table(store, stop); });
  }
  const int steps = static_cast<int>(readings.size());
  for (int i = 0; i < steps; ++i) {
    store.begin_read_ahead_step(i, steps);
    readings[static_cast<std::size_t>(i)]();
  }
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
