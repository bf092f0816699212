/*
 * Tests for choose_from_texts_with_target_coverage, using a scripted random source so each index
 * draw and coverage roll is set in advance. With a target pattern, the function counts the texts
 * that contain it and rolls once against the chance. It then chooses among the matching texts when
 * the roll is at or below the chance, or among all texts when the roll is above it. When no text
 * matches, it chooses among all texts as a miss. Each of these paths writes one event to the
 * recording log. The fixture keeps the recent list so a test can see which text was recorded as
 * chosen.
 */
#include "engine/target_coverage_gate.hpp"

#include <gtest/gtest.h>

#include "testing/scripted_random.hpp"

namespace ks {
namespace {

struct GateFixture : ::testing::Test {
  LessonLibrary library;
  std::vector<std::string> recent;
  ScriptedRandom random;
  LessonChoosers choosers{library, recent, random};
  RecordingEventLog log;
  // "Dogs run." appears twice, and the target count counts both copies: for "ru" the count is 2.
  const std::vector<std::string> texts = {"Dogs run.", "The path.", "Dogs run.", "Other way."};

  std::optional<std::string> choose(const std::optional<std::string>& target, double chance = 0.9) {
    return choose_from_texts_with_target_coverage(choosers, log, texts, target, chance);
  }
};

TEST_F(GateFixture, NoTextsGiveNothingAndNoTargetChoosesFromAll) {
  // An empty list returns nothing before any draw, even with a target; the later draw count of 1
  // shows this call used no random value.
  EXPECT_EQ(choose_from_texts_with_target_coverage(choosers, log, {}, "th"), std::nullopt);
  random.indices = {3};
  EXPECT_EQ(choose(std::nullopt), "Other way.");
  EXPECT_EQ(random.draws, 1);
  EXPECT_TRUE(log.events.empty());
}

TEST_F(GateFixture, ARollOfExactlyTheChanceStillUsesTheGate) {
  // The roll equals the chance exactly, which still counts as covered.
  random.rolls = {0.9};
  random.indices = {1};
  // Containment lower-cases the target and looks at the letters only: "Th" is in
  // "The path." and in "Other way.", the second of the two target texts.
  EXPECT_EQ(choose("Th"), "Other way.");
  ASSERT_EQ(log.events.size(), 1u);
  EXPECT_EQ(log.events[0].type, "target_coverage_gate_used");
  EXPECT_EQ(dumps(log.events[0].details),
            R"({"model_version": "target_coverage_gate_v1", "target_pattern": "Th", )"
            R"("coverage_roll": 0.9, "coverage_chance": 0.9, "available_text_count": 4, )"
            R"("target_text_count": 2, "chosen_text_contains_target": true})");
  EXPECT_EQ(recent, (std::vector<std::string>{"Other way."}));
}

TEST_F(GateFixture, ARollAboveTheChanceChoosesFromAllForVariety) {
  random.rolls = {0.95};
  random.indices = {0};
  EXPECT_EQ(choose("ru"), "Dogs run.");
  ASSERT_EQ(log.events.size(), 1u);
  EXPECT_EQ(log.events[0].type, "target_coverage_gate_skipped_for_variety");
  EXPECT_EQ(dumps(log.events[0].details),
            R"({"model_version": "target_coverage_gate_v1", "target_pattern": "ru", )"
            R"("coverage_roll": 0.95, "coverage_chance": 0.9, "available_text_count": 4, )"
            R"("target_text_count": 2})");
}

TEST_F(GateFixture, NoTextHoldingTheTargetIsAMiss) {
  random.indices = {2};
  // Index 2 is drawn from all four texts and lands on the second copy of "Dogs run.".
  EXPECT_EQ(choose("qz"), "Dogs run.");
  EXPECT_EQ(random.draws, 1);  // no coverage roll
  ASSERT_EQ(log.events.size(), 1u);
  EXPECT_EQ(log.events[0].type, "target_coverage_gate_miss");
  EXPECT_EQ(dumps(log.events[0].details),
            R"({"model_version": "target_coverage_gate_v1", "target_pattern": "qz", )"
            R"("available_text_count": 4, "target_text_count": 0})");
}

}  // namespace
}  // namespace ks
