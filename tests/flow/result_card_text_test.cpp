/*
 * Pins the result card's texts: which takeaway sentence is picked from cleanness, friction level
 * and watched transition names, and how the stat lines round and label their values.
 */
#include "flow/texts/result_card_text.hpp"

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(ResultCardTakeaway, FirstMatchingRuleWins) {
  const std::vector<std::string> four{"th", "he", "in", "er"};
  struct Case {
    bool clean;
    const char* pressure;
    std::vector<std::string> names;
    const char* expected;
  };
  // An unclean run wins over any pressure. For clean runs, low pressure names the first three of
  // four transitions, joined with commas and shown as they are, or mentions rhythm when there are
  // none.
  for (const Case& c : {
           Case{false, "low", four,
                "This line had some extra friction, so KeyStave treated it as review data "
                "instead of a clean skill signal."},
           Case{true, "low", four, "Clean run. KeyStave is watching transitions like: th, he, in."},
           Case{true, "low", {"q "}, "Clean run. KeyStave is watching transitions like: q ."},
           Case{true,
                "low",
                {},
                "Clean run. KeyStave mainly gathered rhythm data from this sentence."},
           Case{true, "medium", four,
                "You completed the line, but there was some correction load. KeyStave may ease "
                "or rebalance the next lesson."},
           Case{true,
                "high",
                {},
                "This line looked unusually difficult or interrupted. KeyStave should be "
                "cautious about using it as a strong signal."},
       }) {
    EXPECT_EQ(get_result_card_takeaway(c.clean, c.pressure, c.names), c.expected);
  }
}

TEST(ResultCardLines, RoundToOneDecimalAndKeepAnUnmeasurableZeroWithoutDecimals) {
  // 42.25 shows as 42.2 and 12.96 seconds as 13.0. The accuracy signal reads Not measured here
  // even though a flight time is given.
  EXPECT_EQ(
      build_result_card_lines({.wpm = 42.25, .avg_flight = 0.1}, "medium", true, 12.96),
      (std::vector<std::string>{"WPM: 42.2", "Typing friction: Medium", "Completion: Exact match",
                                "Duration: 13.0 seconds", "Accuracy signal: Not measured"}));
  EXPECT_EQ(build_result_card_lines(SessionStatistics{}, "high", false, 0),
            (std::vector<std::string>{"WPM: 0", "Typing friction: High", "Completion: Needs review",
                                      "Duration: 0 seconds", "Accuracy signal: Not measured"}));
  // A zero prints without decimals, but 0.04 seconds rounds to 0.0 and keeps the decimal, as does
  // 40.0 WPM.
  const auto lines = build_result_card_lines({.wpm = 40.0}, "low", true, 0.04);
  EXPECT_EQ(lines[0], "WPM: 40.0");
  EXPECT_EQ(lines[3], "Duration: 0.0 seconds");
}

}  // namespace
}  // namespace ks
