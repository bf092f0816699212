/*
 * Tests the score bands behind the confidence message and the mastery flag, and how one session's
 * pair lists raise, lower and clamp stored scores.
 */
#include "engine/digraph_mastery.hpp"

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(ConfidenceMessage, FollowsTheMasteryScoreBands) {
  // Below 3.0 there is no message, and the message steps up at 3.0, 5.0 and 8.0. The mastery flag
  // turns on at 5.0, together with the good-progress band.
  const std::vector<std::pair<double, std::optional<std::string>>> cases = {
      {2.99, std::nullopt},
      {3.0, "'th' is becoming more consistent."},
      {4.99, "'th' is becoming more consistent."},
      {5.0, "Good progress on 'th'!"},
      {7.99, "Good progress on 'th'!"},
      {8.0, "'th' feels solid now"},
  };
  for (const auto& [score, text] : cases) {
    const DigraphMastery mastery = {{"th", score}};
    EXPECT_EQ(get_confidence_message(mastery, "th"), text) << score;
    EXPECT_EQ(is_mastered(mastery, "th"), score >= 5.0) << score;
  }
  EXPECT_EQ(get_confidence_message({}, "th"), std::nullopt);
  EXPECT_FALSE(is_mastered({}, "th"));
}

TEST(MasteryUpdate, MovesScoresAndClampsThemToZeroToTen) {
  DigraphMastery mastery = {{"th", 9.5}, {"he", 0.0}, {"old", 12.0}};
  // The first list adds 1 (a new "in" starts at 1.0) and the second adds 0.5 ("er"). The third
  // never goes below zero. Clamping to 0..10 covers every stored entry, so the untouched "old" at
  // 12.0 ends at 10.0.
  update_digraph_mastery(mastery, {"th", "in"}, {"er"}, {"he", "on"});
  EXPECT_EQ(mastery,
            (DigraphMastery{
                {"th", 10.0}, {"he", 0.0}, {"old", 10.0}, {"in", 1.0}, {"er", 0.5}, {"on", 0.0}}));
}

}  // namespace
}  // namespace ks
