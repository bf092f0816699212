/*
 * Tests how a list of error events and a clean-run flag become a pressure level and a text
 * summary. The summary's first line gives the count and the pressure. Recovery, backspace and
 * unresolved lines follow in that order, and the backspace and unresolved lines are left out when
 * their counts are zero.
 */
#include "engine/error_summary.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "testing/log_builders.hpp"

namespace ks {
namespace {

using testlogs::error_event;

TEST(ErrorPressure, FirstMatchingRowWins) {
  const Json resolved = error_event(true, 0.5, 1);
  const Json open = error_event(false, nullptr, 0, true);
  struct Case {
    Json events;
    bool clean;
    std::string pressure;
  };
  // Without events the clean flag alone decides between low and high. One resolved error on a run
  // that was not clean is already high, two on a clean run are medium and three are high. An
  // unresolved error beside a resolved one makes it high.
  const std::vector<Case> cases = {
      {Json::array(), true, "low"},
      {Json::array(), false, "high"},
      {Json::array({resolved}), false, "high"},
      {Json::array({resolved, resolved}), true, "medium"},
      {Json::array({resolved, resolved, resolved}), true, "high"},
      {Json::array({resolved, open}), true, "high"},
      {Json::array({error_event(true, 0.5, 1, true)}), true, "high"},
      {Json::array({error_event(false, nullptr, 1, false)}), true, "high"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(get_error_pressure(c.events, c.clean), c.pressure) << dumps(c.events);
}

TEST(ErrorSummary, CleanAndDifferenceRunsWithoutEvents) {
  EXPECT_EQ(summarize_error_events(Json::array(), true), "Clean run \u00b7 Pressure: Low");
  EXPECT_EQ(summarize_error_events(Json::array(), false), "Differences \u00b7 Pressure: High");
}

TEST(ErrorSummary, FourLinesWithRecoveryBackspacesAndUnresolved) {
  const Json events = {error_event(true, 0.5, 1), error_event(true, 1.0, 2),
                       error_event(false, nullptr, 1, true)};
  // Recovery averages only the resolved events: (0.5 + 1.0) / 2 = 0.75. Backspaces sum over all
  // three events, including the unresolved one: 1 + 2 + 1 = 4.
  EXPECT_EQ(summarize_error_events(events, true),
            "3 error(s) \u00b7 High pressure\nAvg recovery: 0.75s\nBackspaces: 4\nUnresolved: 1");
}

TEST(ErrorSummary, RecoveryLineForms) {
  // A single recovery keeps one decimal (2.0s), an average of 0.125 prints as 0.12, and a zero
  // backspace total drops that line.
  EXPECT_EQ(summarize_error_events(Json::array({error_event(true, 2.0, 0)}), true),
            "1 error(s) \u00b7 Medium pressure\nAvg recovery: 2.0s");
  EXPECT_EQ(summarize_error_events(
                Json::array({error_event(true, 0.1, 1), error_event(true, 0.15, 1)}), true),
            "2 error(s) \u00b7 Medium pressure\nAvg recovery: 0.12s\nBackspaces: 2");
  // An open error's latency never counts as a recovery.
  EXPECT_EQ(summarize_error_events(Json::array({error_event(false, 0.4, 0)}), false),
            "1 error(s) \u00b7 High pressure\nRecovery: not corrected\nUnresolved: 1");
}

// Counts from a hand-edited file that no integer holds are left out; the sum saturates.
TEST(ErrorSummary, BackspaceCountsOutOfIntegerRange) {
  // Overwrites backspaces_used on a resolved event that has no backspaces of its own. The summary
  // then has no unresolved line, and any backspaces line is last.
  const auto with_backspaces = [](const Json& used) {
    Json event = error_event(true, 0.5, 0);
    event["backspaces_used"] = used;
    return event;
  };
  const Json huge = 5'000'000'000'000'000'000LL;  // two overflow a long long
  struct Case {
    Json events;
    std::string backspaces_line;  // empty: none expected
  };
  // The 1e30 is dropped and only the 2 is counted. The -1e30 is dropped, leaving zero, so no line
  // appears. Two 5e18 values saturate at the largest long long instead of wrapping.
  const std::vector<Case> cases = {
      {Json::array({with_backspaces(1e30), with_backspaces(2)}), "\nBackspaces: 2"},
      {Json::array({with_backspaces(-1e30)}), ""},
      {Json::array({with_backspaces(huge), with_backspaces(huge)}),
       "\nBackspaces: 9223372036854775807"},
  };
  for (const auto& c : cases) {
    const std::string summary = summarize_error_events(c.events, true);
    // Everything from the backspaces line to the end of the summary is compared, or an empty
    // string when that line is missing.
    const auto at = summary.find("\nBackspaces: ");
    const std::string line = at == std::string::npos ? "" : summary.substr(at);
    EXPECT_EQ(line, c.backspaces_line) << dumps(c.events);
  }
}

}  // namespace
}  // namespace ks
