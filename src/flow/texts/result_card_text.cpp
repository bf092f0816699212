/*
 * Turns a finished lesson's statistics, friction level, completion flag and duration into the
 * result card's text. build_result_card_text combines the lines from build_result_card_lines, the
 * takeaway chosen by get_result_card_takeaway, and the insight passed through unchanged. The speed
 * is formatted by speed_text and the duration by one_decimal.
 */
#include "flow/texts/result_card_text.hpp"

#include <algorithm>

#include "flow/texts/speed_text.hpp"
#include "support/capitalize.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

// Rounded to one decimal; an integer stays an integer, as rounding leaves it one.
std::string one_decimal(const Json& value) {
  // A JSON integer skips rounding; a float is rounded half to even to one place, e.g. 12.25 gives
  // 12.2; anything else, null included, prints "0".
  if (value.is_number_integer()) return std::to_string(value.get<long long>());
  if (value.is_number_float()) return format_float(round_half_even(value.get<double>(), 1));
  return "0";
}

}  // namespace

std::string get_result_card_takeaway(bool completed_clean, const std::string& error_pressure,
                                     const std::vector<std::string>& slowest_names) {
  // The checks run in order: an unclean completion wins over any pressure value.
  if (!completed_clean) {
    return "This line had some extra friction, so KeyStave treated it as review data instead of "
           "a clean skill signal.";
  }
  if (error_pressure == "low" && !slowest_names.empty()) {
    // At most three names are shown: five slowest transitions give only the first three, joined by
    // commas.
    const std::size_t shown = std::min<std::size_t>(3, slowest_names.size());
    const std::vector<std::string> watched(slowest_names.begin(), slowest_names.begin() + shown);
    return "Clean run. KeyStave is watching transitions like: " + join(watched, ", ") + ".";
  }
  if (error_pressure == "low") {
    return "Clean run. KeyStave mainly gathered rhythm data from this sentence.";
  }
  if (error_pressure == "medium") {
    return "You completed the line, but there was some correction load. KeyStave may ease or "
           "rebalance the next lesson.";
  }
  // Any pressure other than "low" or "medium", an empty or unknown string included, falls through
  // to this cautious message.
  return "This line looked unusually difficult or interrupted. KeyStave should be cautious about "
         "using it as a strong signal.";
}

std::vector<std::string> build_result_card_lines(const SessionStatistics& statistics,
                                                 const std::string& error_pressure,
                                                 bool completed_clean,
                                                 const Json& session_duration) {
  // Friction is the pressure string passed through capitalize with no check of its value.
  return {
      "WPM: " + speed_text(statistics.wpm_json()),
      "Typing friction: " + capitalize(error_pressure),
      std::string("Completion: ") + (completed_clean ? "Exact match" : "Needs review"),
      "Duration: " + one_decimal(session_duration) + " seconds",
      // The session statistics carry no accuracy.
      "Accuracy signal: Not measured",
  };
}

ResultCardText build_result_card_text(const SessionStatistics& statistics,
                                      const std::string& error_pressure, const std::string& insight,
                                      bool completed_clean, const Json& session_duration,
                                      const std::vector<std::string>& slowest_names) {
  return {build_result_card_lines(statistics, error_pressure, completed_clean, session_duration),
          get_result_card_takeaway(completed_clean, error_pressure, slowest_names), insight};
}

}  // namespace ks
