/*
 * Picks the remark shown after a sentence. When no slow transitions are passed it gives "".
 * Otherwise it compares the mean flight time of SPACE and then PUNCTUATION keystrokes with the
 * mean over all keystrokes, and gives a random spacing or punctuation text when that class is more
 * than 20% slower. Failing that, it gives the fixed capitals text when the slowest digraph is
 * lowercase then uppercase, else a random text naming that digraph. Every random pick goes through
 * the caller's Random.
 */
#include "core/insights.hpp"

#include <optional>
#include <vector>

#include "support/json_fields.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

// Chosen from when SPACE keystrokes are slow; this check runs before the punctuation check, so
// spacing wins when both are slow.
const std::vector<std::string> SPACING_TEXTS = {"Try to keep your rhythm between words.",
                                                "Nice pace - let's smooth out word transitions.",
                                                "Focus on steady spacing between words."};
const std::vector<std::string> PUNCTUATION_TEXTS = {
    "Take your time with punctuation transitions.",
    "Punctuation timing can feel tricky - keep it steady.",
    "Focus on smooth transitions into punctuation."};
const char* const CAPITALS_TEXT = "Capital letters may be slowing you down slightly.";

// Mean flight time of the log's entries of one key class (all entries when empty),
// or nullopt when none of them has a flight time.
std::optional<double> mean_flight(const Json& keystroke_log, const std::string& key_class) {
  // Entries that are not objects, belong to another class, or lack a finite flight_time (such as
  // the null of a first keystroke) are left out. For example, flights 0.1, 0.2 and null give 0.15.
  double sum = 0;
  std::size_t count = 0;
  if (!keystroke_log.is_array()) return std::nullopt;
  for (const Json& entry : keystroke_log) {
    if (!entry.is_object()) continue;
    // An entry with no event_type reads as null, which never equals a non-empty class, so it is
    // skipped.
    if (!key_class.empty() && entry.value("event_type", Json()) != key_class) continue;
    const auto flight = entry.find("flight_time");
    if (flight == entry.end() || !is_finite_number(*flight)) continue;
    sum += flight->get<double>();
    ++count;
  }
  if (count == 0) return std::nullopt;
  return sum / static_cast<double>(count);
}

// Slow means strictly above 1.2 times the all-keys mean, and false when either mean is missing.
// With an all-keys mean of 0.20, a class mean of 0.25 is slow, but 0.24 is not.
bool is_slow_class(const Json& keystroke_log, const std::string& key_class,
                   std::optional<double> all_keys) {
  const auto mean = mean_flight(keystroke_log, key_class);
  return mean && all_keys && *mean > 1.2 * *all_keys;
}

// "tH" qualifies; "Th", "th" and one-character digraphs do not.
bool looks_like_missed_capital(const std::string& top) {
  return text_length(top) >= 2 && is_lower(char_at(top, 0)) && is_upper(char_at(top, 1));
}

std::string pattern_text(const std::string& top, Random& random) {
  const std::vector<std::string> texts = {
      "Let's smooth out '" + top + "' transitions.",
      "You're improving! Now focusing on '" + top + "' transitions.",
      "Working on '" + top + "' transitions.", "Working on '" + top + "' for better typing flow."};
  return random.choice(texts);
}

}  // namespace

std::string generate_insight(const std::vector<SlowTransition>& slowest, const Json& keystroke_log,
                             Random& random) {
  // This returns before the keystroke log is read, so even slow spacing gives no remark without
  // slow transitions.
  if (slowest.empty()) return "";
  // The first transition is taken as the slowest, so the caller's ordering decides which digraph
  // is named.
  const std::string& top = slowest.front().digraph;
  const auto all_keys = mean_flight(keystroke_log, "");
  if (is_slow_class(keystroke_log, "SPACE", all_keys)) return random.choice(SPACING_TEXTS);
  if (is_slow_class(keystroke_log, "PUNCTUATION", all_keys))
    return random.choice(PUNCTUATION_TEXTS);
  if (looks_like_missed_capital(top)) return CAPITALS_TEXT;
  return pattern_text(top, random);
}

}  // namespace ks
