/*
 * Tests choose_lesson_mode, which picks a base mode from the first three slowest pairs. It also
 * tests the scoring that adds session history and one random roll to each mode's score, chooses
 * the highest and prints both to the console. Exact ties go to movement, then pattern, then flow.
 */
#include "engine/lesson_mode.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "testing/console_capture.hpp"
#include "testing/scripted_random.hpp"

namespace ks {
namespace {

Json analysis(int total, int movement, int space, int punctuation) {
  return {{"total_sessions", total},
          {"movement_sessions", movement},
          {"space_slow_sessions", space},
          {"punctuation_slow_sessions", punctuation}};
}

std::vector<SlowTransition> slowest_of(const std::vector<std::string>& pairs) {
  std::vector<SlowTransition> list;
  for (const auto& p : pairs) list.push_back({p, 0.3, 1});
  return list;
}

TEST(BaseMode, MovementThenRepeatedPairThenFlow) {
  // Movement outranks a repeated pair (qp, qp, th), and repeats are found ignoring case (Th/th,
  // the/The). With no qualifying pair the mode is flow.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "flow_focus"},
      {{"qp", "th", "MP"}, "movement_focus"},
      {{"qp", "th", "az"}, "flow_focus"},
      {{"Th", "th", "er"}, "pattern_focus"},
      {{"qp", "qp", "th"}, "movement_focus"},
      {{"th", "er", "in", "th"}, "flow_focus"},  // only the first three count
      {{"the", "The"}, "pattern_focus"},
      {{"th"}, "flow_focus"},
  };
  for (const auto& [pairs, mode] : cases)
    EXPECT_EQ(choose_lesson_mode(slowest_of(pairs)), mode) << ::testing::PrintToString(pairs);
}

TEST(ModeScores, WithHistoryStartsFromTheBaseMode) {
  ScriptedRandom random;
  // The repeated pair makes pattern the base mode. History then raises movement to an equal 2.0,
  // and the tie goes to movement.
  const auto choice = choose_lesson_mode_with_history(
      slowest_of({"Th", "th"}), analysis(5, 5, 0, 0), random, testing::quiet_console());
  EXPECT_EQ(dumps(choice.scores),
            R"({"movement_focus": 2.0, "pattern_focus": 2.0, "flow_focus": 0.0})");
  EXPECT_EQ(choice.mode, "movement_focus");
}

TEST(ModeScores, HistoryAddsToTheBaseModeAndJitterIsDrawnMovementPatternFlow) {
  ScriptedRandom random;
  // Rolls are used in the order movement, pattern, flow. The printed line repeats the same scores
  // in single-quoted dict form.
  random.rolls = {0.5, 0.25, 0.0};
  testing::ConsoleCapture console;
  const auto choice = score_lesson_modes("pattern_focus", analysis(4, 1, 2, 1), random, console);
  const std::string out = console.text();
  EXPECT_EQ(dumps(choice.scores),
            R"({"movement_focus": 0.65, "pattern_focus": 2.825, "flow_focus": 0.0})");
  EXPECT_EQ(choice.mode, "pattern_focus");
  EXPECT_EQ(out,
            "\nMODE SCORES: {'movement_focus': 0.65, 'pattern_focus': 2.825, 'flow_focus': 0.0}\n"
            "CHOSEN MODE: pattern_focus\n");
}

TEST(ModeScores, ExactTiesGoMovementThenPatternThenFlow) {
  struct Case {
    std::string base;
    Json history;
    std::deque<double> rolls;
    std::string expected;
  };
  // With zero rolls the flow base and movement history tie, and movement wins; a 0.1 flow roll is
  // enough to flip it. With null history, rolls of 0.9 still leave flow ahead.
  const std::vector<Case> cases = {
      {"flow_focus", analysis(5, 5, 5, 5), {0, 0, 0}, "movement_focus"},
      {"flow_focus", analysis(5, 0, 5, 5), {0, 0, 0}, "pattern_focus"},
      {"flow_focus", analysis(5, 5, 0, 0), {0, 0, 0}, "movement_focus"},
      {"flow_focus", analysis(5, 5, 0, 0), {0, 0, 0.1}, "flow_focus"},
      {"flow_focus", nullptr, {0.9, 0.9, 0}, "flow_focus"},
      {"movement_focus", analysis(0, 3, 3, 3), {0, 0, 0}, "movement_focus"},
  };
  for (const auto& c : cases) {
    ScriptedRandom random;
    random.rolls = c.rolls;
    EXPECT_EQ(score_lesson_modes(c.base, c.history, random, testing::quiet_console()).mode,
              c.expected)
        << c.history.dump();
    // Exactly three rolls are drawn whatever the scores.
    EXPECT_EQ(random.draws, 3);
  }
}

}  // namespace
}  // namespace ks
