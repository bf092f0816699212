// Pattern comparison with the previous sentence, the change text and the session signals.
#include "flow/rules/session_trends.hpp"

#include <gtest/gtest.h>

#include "flow/rules/session_signals.hpp"

namespace ks {
namespace {

// Each pair's ratio is current over previous: he 0.23/0.2 = 1.15 is above 1.1, so it is worsening;
// th 0.219/0.2 = 1.095 stays within a tenth, so it is stable; in 0.17/0.2 = 0.85 is improving. er
// (previous 0.0) and xy (no previous) give no message, and the messages follow the order of
// current's keys.
TEST(PatternTrends, RatiosSplitAtATenthAndAZeroPreviousIsLeftOut) {
  const Json previous{{"th", 0.2}, {"he", 0.2}, {"in", 0.2}, {"er", 0.0}};
  const Json current{{"he", 0.23}, {"xy", 0.5}, {"th", 0.219}, {"er", 0.3}, {"in", 0.17}};
  const PatternTrends t = compare_pattern_averages(current, previous);
  EXPECT_EQ(t.messages, (std::vector<std::string>{"'he' transitions slowed slightly.",
                                                  "'th' transitions are stabilizing.",
                                                  "'in' transitions are getting smoother!"}));
  EXPECT_EQ(t.worsening, std::vector<std::string>{"he"});
  EXPECT_EQ(t.stable, std::vector<std::string>{"th"});
  EXPECT_EQ(t.improving, std::vector<std::string>{"in"});
  // With no previous averages there is nothing to compare, so no message is produced.
  EXPECT_TRUE(compare_pattern_averages(current, Json::object()).messages.empty());
}

TEST(PatternTrends, AveragesKeepTheListOrder) {
  const Json averages = current_pattern_averages({{"th", 0.5, 2}, {"ab", 0.25, 1}});
  // The dump keeps the list's order (th before ab), not sorted key order.
  EXPECT_EQ(dumps(averages), R"({"th": 0.5, "ab": 0.25})");
}

TEST(SpeedTexts, ChangeMarksAndRecentSpeeds) {
  EXPECT_EQ(format_speed_change(3.0), "\u2B06\uFE0F +3.0 (Improving!)");
  // The change is rounded to two places, so 1.125 shows as 1.12, while a whole change such as 3.0
  // keeps its ".0"; zero takes the flat arrow and no sign.
  EXPECT_EQ(format_speed_change(1.125), "\u2B06\uFE0F +1.12 (Improving!)");
  EXPECT_EQ(format_speed_change(-2.25), "\u2B07\uFE0F -2.25 (Slower)");
  EXPECT_EQ(format_speed_change(0.0), "\u27A1\uFE0F 0 (No change)");
  // Recent speeds use one decimal (41.25 to 41.2), and a stored integer 0 stays "0".
  EXPECT_EQ(format_recent_speeds({Json(41.25), Json(0), Json(50.0)}), "41.2, 0, 50.0");
}

// Only the event type and flight time are set; every other field keeps its default.
KeystrokeEntry key(const std::string& type, std::optional<double> flight) {
  return {.event_type = type, .flight_time = flight};
}

TEST(SessionSignals, WeakPatternsAndSlowdownsAgainstTheRunOrTheSentence) {
  const std::vector<SlowTransition> slowest{
      {"Qp", 0.5, 1}, {"th", 0.4, 1}, {"az", 0.3, 1}, {"er", 0.2, 1}};
  // Keys 0.2 s apart, spaces 0.3 s: slow against the sentence (above 1.2 x 0.22).
  const std::vector<KeystrokeEntry> log{
      key("CHARACTER", std::nullopt), key("CHARACTER", 0.2), key("CHARACTER", 0.2),
      key("CHARACTER", 0.2),          key("SPACE", 0.3),     key("PUNCTUATION", 0.2)};
  UserBaselines none;
  // With empty baselines the sentence's own flights are the reference: (0.2 + 0.2 + 0.2 + 0.3 +
  // 0.2) / 5 = 0.22, and 1.2 x 0.22 = 0.264. The space's 0.3 is above that, the punctuation's 0.2
  // is not. Weak digraphs are the first three slowest, lower-cased.
  const Json s = collect_session_signals(slowest, "pattern_focus", log, none);
  EXPECT_EQ(dumps(s),
            R"({"lesson_mode": "pattern_focus", "weak_digraphs": ["qp", "th", "az"], )"
            R"("movement_count": 1, "space_slowdown": true, "punctuation_slowdown": false})");

  UserBaselines run;  // the run's references decide when positive
  run.space_time = {0.25, 0.35};
  run.punctuation_time = {0.1};
  const Json r = collect_session_signals({}, "general_practice", log, run);
  // No slow transitions give an empty array, not null.
  EXPECT_EQ(r["weak_digraphs"], Json::array());
  EXPECT_EQ(r["space_slowdown"], false);  // 0.3 is not above 1.1 x 0.3
  // The punctuation reference is 0.1, and 0.2 is above 1.1 x 0.1 = 0.11.
  EXPECT_EQ(r["punctuation_slowdown"], true);

  // A space with no flight time has nothing to measure, so it never counts as slow.
  const Json empty =
      collect_session_signals({}, "general_practice", {key("SPACE", std::nullopt)}, run);
  EXPECT_EQ(empty["space_slowdown"], false);
}

}  // namespace
}  // namespace ks
