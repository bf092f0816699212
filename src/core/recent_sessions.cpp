/*
 * Reduces each saved record to three flags, then tallies those flags across whichever sessions the
 * caller passes in.
 */
#include "core/recent_sessions.hpp"

#include "support/json_fields.hpp"

namespace ks {

RecentSessionSignals recent_session_signals(const Json& record) {
  const Json& signals = object_at(record, "session_signals");
  RecentSessionSignals r;
  // A session counts as movement trouble only with two or more movement signals; a missing count
  // reads as 0, so one signal or none gives false.
  r.movement = number_at(signals, "movement_count").value_or(0.0) >= 2;
  r.space_slow = is_true_at(signals, "space_slowdown");
  r.punctuation_slow = is_true_at(signals, "punctuation_slowdown");
  return r;
}

Json analyze_recent_sessions(std::span<const RecentSessionSignals> newest) {
  if (newest.empty()) return nullptr;
  long long movement = 0, space_slow = 0, punctuation_slow = 0;
  for (const RecentSessionSignals& r : newest) {
    movement += r.movement ? 1 : 0;
    space_slow += r.space_slow ? 1 : 0;
    punctuation_slow += r.punctuation_slow ? 1 : 0;
  }
  Json analysis = Json::object();
  // Each count can be read against this total; e.g. 2 movement sessions out of 5.
  analysis["total_sessions"] = static_cast<long long>(newest.size());
  analysis["movement_sessions"] = movement;
  analysis["space_slow_sessions"] = space_slow;
  analysis["punctuation_slow_sessions"] = punctuation_slow;
  return analysis;
}

}  // namespace ks
