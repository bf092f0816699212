/*
 * Scans the keystroke log once for its earliest press and latest release, skipping entries whose
 * times are missing or not finite, and returns their difference.
 */
#include "core/session_duration.hpp"

#include "support/json_fields.hpp"

namespace ks {

Json calculate_current_session_duration(const Json& keystroke_log, EventLog& events) {
  const Json* start = nullptr;
  const Json* end = nullptr;
  if (keystroke_log.is_array()) {
    for (const Json& entry : keystroke_log) {
      const Json* press = field_at(entry, "press_time");
      const Json* release = field_at(entry, "release_time");
      // The two extremes may come from different entries; e.g. presses 1.0 and 1.4 with releases
      // 1.1 and 1.6 give 1.6 - 1.0 = 0.6 seconds.
      if (press && is_finite_number(*press) &&
          (!start || press->get<double>() < start->get<double>()))
        start = press;
      if (release && is_finite_number(*release) &&
          (!end || release->get<double>() > end->get<double>()))
        end = release;
    }
  }
  if (!start || !end) {
    // A log that is not an array reports a keystroke count of 0.
    const std::size_t count = keystroke_log.is_array() ? keystroke_log.size() : 0;
    events.write_debug_event("session_duration_missing_timing", {{"keystroke_count", count}});
    return 0;
  }
  const double duration = end->get<double>() - start->get<double>();
  if (duration < 0) {
    events.write_debug_event("session_duration_negative",
                             {{"session_start_time", *start}, {"session_end_time", *end}});
    return 0;
  }
  return duration;
}

}  // namespace ks
