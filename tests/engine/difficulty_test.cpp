/*
 * Tests how a lesson difficulty is chosen from session statistics, pair trend lists and error
 * pressure, how quick feedback then forces or keeps that difficulty, and how feedback and practice
 * focus map to a lesson plan. Each test walks a table of cases through one function. On failure it
 * streams the inputs, so the broken row is easy to find. A recognised feedback value is checked
 * before the focus.
 */
#include "engine/difficulty.hpp"

#include <gtest/gtest.h>

#include "engine/lesson_plan.hpp"

namespace ks {
namespace {

using Pairs = std::vector<std::string>;

TEST(Difficulty, FirstMatchingRuleWins) {
  struct Case {
    std::string pressure;
    Pairs worsening, improving;
    double latency;
    std::string expected;
  };
  // Each row probes one rule. High pressure gives easy even with two improving pairs, and a
  // worsening pair under medium pressure gives easy. Two improving pairs give hard even at a
  // latency of 5.0, so that rule comes before the latency check. A single improving pair stays
  // medium at exactly 1.0 and drops to easy at 1.0001, so the latency bound is strict.
  const std::vector<Case> cases = {
      {"high", {}, {"a", "b"}, 0.1, "easy"}, {"medium", {"a"}, {}, 0.1, "easy"},
      {"medium", {}, {}, 0.1, "medium"},     {"low", {"a", "b"}, {}, 0.1, "easy"},
      {"low", {}, {"a", "b"}, 5.0, "hard"},  {"low", {"a"}, {"b", "c"}, 0.1, "medium"},
      {"low", {}, {"a"}, 1.0, "medium"},     {"low", {}, {"a"}, 1.0001, "easy"},
      {"low", {}, {}, 0.0, "medium"},
  };
  for (const auto& c : cases) {
    // Speed is 40 wpm in every row, so only latency, pressure and the trend lists vary.
    const SessionStatistics stats{.wpm = 40.0, .avg_error_latency = c.latency};
    // The stable list is empty in every row.
    const Pairs stable;
    EXPECT_EQ(choose_difficulty_level({stats, c.worsening, c.improving, stable, c.pressure}),
              c.expected)
        << c.pressure << " " << c.worsening.size() << " " << c.improving.size() << " " << c.latency;
  }
}

TEST(Difficulty, QuickFeedbackForcesOrKeepsTheDifficulty) {
  // Each tuple is feedback, incoming difficulty and expected result. too_hard, uncomfortable and
  // fatigue force easy, and too_easy forces hard. too_repetitive, not_relevant or no feedback
  // leave the incoming level as it is.
  const std::vector<std::tuple<std::optional<std::string>, std::string, std::string>> cases = {
      {"too_hard", "hard", "easy"},        {"too_easy", "easy", "hard"},
      {"uncomfortable", "medium", "easy"}, {"fatigue", "hard", "easy"},
      {"too_repetitive", "hard", "hard"},  {"not_relevant", "medium", "medium"},
      {std::nullopt, "hard", "hard"},
  };
  for (const auto& [feedback, in, out] : cases)
    EXPECT_EQ(adjust_difficulty_with_feedback(in, feedback), out) << feedback.value_or("null");
  // clear_last_quick_feedback empties the optional in place, so a value that was set reads as
  // std::nullopt afterwards.
  std::optional<std::string> feedback = "too_easy";
  clear_last_quick_feedback(feedback);
  EXPECT_EQ(feedback, std::nullopt);
}

TEST(LessonPlan, FeedbackRowsComeBeforeTheFocusRows) {
  // Each plan holds a difficulty, a short label and the sentence shown. The first row pairs
  // too_hard with Build Speed to show that feedback beats focus. In the last row an unrecognised
  // feedback value is ignored and the lower-case focus is not matched, so it lands on the Build
  // Comfort plan.
  const std::vector<std::tuple<std::optional<std::string>, std::string, LessonPlan>> cases = {
      {"too_hard", "Build Speed", {"easy", "easier", "Easing up per provided feedback."}},
      {"too_easy", "", {"hard", "harder", "Increasing challenge per provided feedback."}},
      {"too_repetitive", "", {"medium", "fresh", "Switching to a fresher lesson."}},
      {"uncomfortable", "", {"easy", "comfort", "Choosing a more gentle lesson."}},
      {"fatigue", "", {"easy", "fatigue", "Easing up because fatigue was reported."}},
      {"not_relevant", "", {"medium", "reset", "Resetting lesson focus per provided feedback."}},
      {std::nullopt,
       "Learn the Basics",
       {"easy", "basics", "Following your plan: starting with short, clear practice."}},
      {std::nullopt,
       "Build Comfort",
       {"easy", "comfort", "Following your plan: building clean, comfortable completions."}},
      {std::nullopt,
       "Improve Accuracy",
       {"medium", "accuracy", "Following your plan: focusing on accuracy and recovery."}},
      {std::nullopt,
       "Build Speed",
       {"medium", "controlled_speed", "Following your plan: using controlled speed practice."}},
      {std::nullopt,
       "Custom Focus",
       {"medium", "custom", "Following your plan: using balanced custom practice."}},
      {"something_else",
       "build speed",
       {"easy", "comfort", "Following your plan: building clean, comfortable completions."}},
  };
  for (const auto& [feedback, focus, plan] : cases)
    EXPECT_EQ(choose_lesson_plan_from_feedback(feedback, focus), plan)
        << feedback.value_or("null") << " / " << focus;
}

// A recognised focus name passes through unchanged, while a partial name such as Speed and the
// empty string both become Build Comfort.
TEST(LessonPlan, UnknownFocusReadsAsBuildComfort) {
  EXPECT_EQ(normalize_practice_focus("Improve Accuracy"), "Improve Accuracy");
  EXPECT_EQ(normalize_practice_focus("Speed"), "Build Comfort");
  EXPECT_EQ(normalize_practice_focus(""), "Build Comfort");
}

}  // namespace
}  // namespace ks
