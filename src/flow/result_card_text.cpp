/*
 * Turns one sentence's statistics into the result card's text: five labelled value lines, a
 * takeaway sentence chosen from the completion and the friction level, and the insight passed
 * through as given. Missing or non-numeric statistics fall back to fixed texts rather than
 * failing, so the card can always be filled.
 */
#include "flow/result_card_text.hpp"

#include <algorithm>

#include "support/json_fields.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

// Rounded to one decimal; an integer stays an integer, as rounding leaves it one.
std::string one_decimal(const Json& value) {
  // An integer such as 42 prints as "42". A float goes through round_half_even to one decimal
  // before format_float. Any non-number, null included, prints "0".
  if (value.is_number_integer()) return std::to_string(value.get<long long>());
  if (value.is_number_float()) return format_float(round_half_even(value.get<double>(), 1));
  return "0";
}

std::string capitalized(const std::string& word) {
  // An empty word stays empty; otherwise "medium" becomes "Medium", and "LOW" becomes "Low"
  // because the rest is lowered.
  if (word.empty()) return word;
  return to_upper(char_at(word, 0)) + to_lower(slice_from(word, 1));
}

std::string accuracy_text(const Json& statistics) {
  const auto it = statistics.is_object() ? statistics.find("accuracy") : statistics.end();
  // Statistics that are not an object, that lack the key, or whose value is not a finite number
  // read as not measured instead of as a percentage.
  if (it == statistics.end() || !is_finite_number(*it)) return "Not measured";
  return one_decimal(*it) + "%";
}

Json wpm_of(const Json& statistics) {
  if (!statistics.is_object()) return 0;
  const auto it = statistics.find("wpm");
  return it == statistics.end() ? Json(0) : *it;
}

}  // namespace

std::string get_result_card_takeaway(bool completed_clean, const std::string& error_pressure,
                                     const std::vector<std::string>& slowest_names) {
  // The checks run in order, so an unclean completion gets the friction text whatever the pressure
  // is. A pressure other than "low" or "medium" falls through to the last, cautious text.
  if (!completed_clean) {
    return "This line had some extra friction, so KeyStave treated it as review data instead of "
           "a clean skill signal.";
  }
  if (error_pressure == "low" && !slowest_names.empty()) {
    // At most three names are listed: with five slowest names, only the first three appear, joined
    // by commas.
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
  return "This line looked unusually difficult or interrupted. KeyStave should be cautious about "
         "using it as a strong signal.";
}

std::vector<std::string> build_result_card_lines(const Json& statistics,
                                                 const std::string& error_pressure,
                                                 bool completed_clean,
                                                 const Json& session_duration) {
  return {
      "WPM: " + one_decimal(wpm_of(statistics)),
      "Typing friction: " + capitalized(error_pressure),
      std::string("Completion: ") + (completed_clean ? "Exact match" : "Needs review"),
      "Duration: " + one_decimal(session_duration) + " seconds",
      "Accuracy signal: " + accuracy_text(statistics),
  };
}

ResultCardText build_result_card_text(const Json& statistics, const std::string& error_pressure,
                                      const std::string& insight, bool completed_clean,
                                      const Json& session_duration,
                                      const std::vector<std::string>& slowest_names) {
  return {build_result_card_lines(statistics, error_pressure, completed_clean, session_duration),
          get_result_card_takeaway(completed_clean, error_pressure, slowest_names), insight};
}

}  // namespace ks
