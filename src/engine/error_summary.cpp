/*
 * Derives the pressure label from a sentence's error events and builds the summary text from it.
 * The label is "low" only for a clean run with no events, and "high" for an unclean run, any
 * unresolved event or three or more events; anything else is "medium". The summary then adds the
 * error count, the recovery time, the backspaces and the unresolved count.
 */
#include "engine/error_summary.hpp"

#include <limits>
#include <vector>

#include "support/capitalize.hpp"
#include "support/json_fields.hpp"
#include "support/numbers.hpp"

namespace ks {
namespace {

long long saturating_add(long long a, long long b) {
  long long sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // On overflow the sum sticks at the long long limit in the direction of b instead of wrapping.
  return b > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
}

std::size_t count_of(const Json& events) { return events.is_array() ? events.size() : 0; }

bool any_unresolved(const Json& events) {
  if (!events.is_array()) return false;
  for (const Json& event : events) {
    if (!event.is_object()) continue;
    // An event counts as unresolved when it is flagged as ending the session unresolved, or when
    // "resolved" is not true, including when it is missing.
    if (is_true_at(event, "ended_session_unresolved") || !is_true_at(event, "resolved"))
      return true;
  }
  return false;
}

std::string recovery_line(const Json& events) {
  double total = 0;
  std::size_t count = 0;
  for (const Json& event : events) {
    if (!is_true_at(event, "resolved")) continue;
    if (auto latency = number_at(event, "correction_latency")) {
      total += *latency;
      ++count;
    }
  }
  if (count == 0) return "Recovery: not corrected";
  const double mean = total / static_cast<double>(count);
  return "Avg recovery: " + format_float(round_half_even(mean, 2)) + "s";
}

}  // namespace

std::string get_error_pressure(const Json& error_events, bool completed_clean) {
  const std::size_t count = count_of(error_events);
  // A clean run with events falls through to the unresolved and count checks; only an unclean run
  // returns "high" at once.
  if (completed_clean && count == 0) return "low";
  if (!completed_clean) return "high";
  if (any_unresolved(error_events)) return "high";
  if (count >= 3) return "high";
  return "medium";
}

std::string summarize_error_events(const Json& error_events, bool completed_clean) {
  const std::string pressure = capitalize(get_error_pressure(error_events, completed_clean));
  const std::size_t count = count_of(error_events);
  if (count == 0)
    return (completed_clean ? "Clean run \u00b7 Pressure: " : "Differences \u00b7 Pressure: ") +
           pressure;
  long long backspaces = 0;
  std::size_t unresolved = 0;
  for (const Json& event : error_events) {
    // A count too large for an integer (a hand-edited 1e30) is left out rather than cast.
    if (auto used = number_at(event, "backspaces_used"))
      if (auto whole = checked_integer(*used)) backspaces = saturating_add(backspaces, *whole);
    // Here only "resolved" decides; the ended_session_unresolved flag that any_unresolved checks
    // is not read.
    if (!is_true_at(event, "resolved")) ++unresolved;
  }
  std::string summary = std::to_string(count) + " error(s) \u00b7 " + pressure + " pressure\n" +
                        recovery_line(error_events);
  if (backspaces > 0) summary += "\nBackspaces: " + std::to_string(backspaces);
  if (unresolved > 0) summary += "\nUnresolved: " + std::to_string(unresolved);
  return summary;
}

}  // namespace ks
