/*
 * Accumulates per-session figures into the numbers of the performance summary. add counts each
 * session and sums durations as integers until a float duration or an overflow appears. It also
 * keeps every positive WPM in order and counts errors, clean sessions and pressure levels. summary
 * then derives first, latest, mean, best and change of WPM, plus the error average. First and
 * latest are the first and last positive WPMs added, so the order of the add calls decides them.
 */
#include "records/summary_tally.hpp"

#include <algorithm>

#include "records/summary_sum.hpp"
#include "support/numbers.hpp"

namespace ks {
namespace {

Json rounded_or_zero(bool any, double value, int digits) {
  if (!any) return 0;
  return round_half_even(value, digits);
}

}  // namespace

// Counts five keystrokes as one word. For example, 250 keystrokes in 120 seconds give 50 / 2 = 25
// WPM. No keystrokes, or a duration that is not above zero (NaN included), gives 0.0.
double session_wpm(const SessionFigures& figures) {
  const double seconds = figures.duration.value();
  if (figures.keystroke_count == 0 || !(seconds > 0)) return 0.0;
  return (static_cast<double>(figures.keystroke_count) / 5.0) / (seconds / 60.0);
}

void PerformanceTally::add(const SessionFigures& figures) {
  ++sessions_;
  const SessionDuration& d = figures.duration;
  std::int64_t next = 0;
  if (!seconds_are_float_ && !d.is_float &&
      !__builtin_add_overflow(integer_seconds_, d.integer, &next)) {
    integer_seconds_ = next;
  } else {
    // The integer total is carried into the float total only once, at the switch. After that,
    // every duration is added as a float.
    if (!seconds_are_float_) float_seconds_ = static_cast<double>(integer_seconds_);
    seconds_are_float_ = true;
    float_seconds_ += d.value();
  }
  // A session with zero WPM still counts toward the sessions, the time and the errors, but not
  // toward any WPM figure.
  if (const double wpm = session_wpm(figures); wpm > 0) wpms_.push_back(wpm);
  error_events_ += figures.error_event_count;
  if (figures.completed_clean) ++clean_;
  if (figures.error_pressure == RecordedPressure::high) ++high_;
  if (figures.error_pressure == RecordedPressure::medium) ++medium_;
  if (figures.error_pressure == RecordedPressure::low) ++low_;
}

Json PerformanceTally::total_seconds() const {
  // Stays a JSON integer unless a float duration or an overflow has occurred.
  if (seconds_are_float_) return float_seconds_;
  return integer_seconds_;
}

Json PerformanceTally::summary(const std::string& profile_name) const {
  // With no positive WPM, every WPM field is the integer 0.
  const bool any = !wpms_.empty();
  const double first = any ? wpms_.front() : 0.0;
  const double latest = any ? wpms_.back() : 0.0;
  const double mean = any ? sum_floats(wpms_) / static_cast<double>(wpms_.size()) : 0.0;
  const double best = any ? *std::max_element(wpms_.begin(), wpms_.end()) : 0.0;
  const Json seconds = total_seconds();
  Json s = Json::object();
  s["profile_name"] = profile_name;
  s["session_count"] = sessions_;
  s["total_testing_seconds"] = seconds;
  // For example, 90 seconds gives 1.5 minutes, which is not rounded here.
  s["total_testing_minutes"] = seconds.get<double>() / 60.0;
  s["first_wpm"] = rounded_or_zero(any, first, 1);
  s["latest_wpm"] = rounded_or_zero(any, latest, 1);
  s["average_wpm"] = rounded_or_zero(any, mean, 1);
  s["best_wpm"] = rounded_or_zero(any, best, 1);
  s["wpm_change"] = rounded_or_zero(any, latest - first, 1);
  s["total_error_events"] = error_events_;
  // Zero sessions give 0 instead of a division by zero. For example, 7 errors over 3 sessions give
  // 2.33.
  s["average_errors_per_session"] = rounded_or_zero(
      sessions_ > 0, static_cast<double>(error_events_) / static_cast<double>(sessions_), 2);
  s["completed_clean_count"] = clean_;
  s["high_pressure_sessions"] = high_;
  s["medium_pressure_sessions"] = medium_;
  s["low_pressure_sessions"] = low_;
  return s;
}

}  // namespace ks
