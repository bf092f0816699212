/*
 * Tests choose_target_digraph. Slowest transitions are weighted by rank and merged with weights
 * from the worsening, stable and improving lists. Mastered and recent pairs are filtered out
 * unless none would remain. One pair is then drawn by weight and appended to the recent list.
 * ScriptedRandom supplies the drawn index and records each weight vector it is given.
 */
#include "engine/fallback_target.hpp"

#include <gtest/gtest.h>

#include "testing/scripted_random.hpp"

namespace ks {
namespace {

// Every transition gets the same timing and count, so only list order sets the weights.
std::vector<SlowTransition> slowest_of(const std::vector<std::string>& pairs) {
  std::vector<SlowTransition> list;
  for (const auto& p : pairs) list.push_back({p, 0.3, 1});
  return list;
}

struct FallbackFixture : ::testing::Test {
  std::vector<std::string> none, recent;
  DigraphMastery mastery;
  ScriptedRandom random;

  std::optional<std::string> draw(const std::vector<SlowTransition>& slowest,
                                  const std::vector<std::string>& worsening,
                                  const std::vector<std::string>& stable,
                                  const std::vector<std::string>& improving) {
    // The argument order is slowest, then worsening, stable and improving.
    return choose_target_digraph({slowest, worsening, stable, improving}, mastery, recent, random);
  }
};

TEST_F(FallbackFixture, SlowestPairsWeighFiveFourThreeAndTheDrawIsRemembered) {
  random.weighted = {1};
  // Index 1 of the weights 5, 4, 3 picks the second-slowest pair.
  EXPECT_EQ(draw(slowest_of({"th", "he", "in"}), none, none, none), "he");
  ASSERT_EQ(random.weight_calls.size(), 1u);
  EXPECT_EQ(random.weight_calls[0], (std::vector<double>{5, 4, 3}));
  EXPECT_EQ(recent, (std::vector<std::string>{"he"}));
}

// The slowest "Th" is lower-cased and merges with worsening "th", while worsening "Th" stays a
// separate entry. The weights show that worsening adds 5, stable 2 and improving 1, and index 2
// lands on "Th".
TEST_F(FallbackFixture, SlowestPairsAreLowerCasedButChangeListsKeepTheirCase) {
  random.weighted = {2};
  const auto chosen = draw(slowest_of({"Th", "er"}), {"th", "Th"}, {"er"}, {"ab"});
  // th: 5 + 5, er: 4 + 2, Th: 5, ab: 1, in order of first appearance.
  EXPECT_EQ(random.weight_calls.at(0), (std::vector<double>{10, 6, 5, 1}));
  EXPECT_EQ(chosen, "Th");
}

// With nothing to weigh there is no draw at all, and recent stays untouched.
TEST_F(FallbackFixture, NothingScoredGivesNoTargetAndNoDraw) {
  EXPECT_EQ(draw({}, none, none, none), std::nullopt);
  EXPECT_EQ(random.draws, 0);
  EXPECT_TRUE(recent.empty());
}

TEST_F(FallbackFixture, MasteredPairsAreAvoidedUnlessAllAreMastered) {
  // A score of 5.0 counts as mastered and 4.5 does not, so only th is dropped.
  mastery = {{"th", 5.0}, {"he", 4.5}};
  draw(slowest_of({"th", "he", "in"}), none, none, none);
  EXPECT_EQ(random.weight_calls.back(), (std::vector<double>{4, 3}));
  mastery = {{"th", 5.0}, {"he", 9.0}, {"in", 10.0}};
  // Cleared so the earlier draw does not also filter this one.
  recent.clear();
  draw(slowest_of({"th", "he", "in"}), none, none, none);
  EXPECT_EQ(random.weight_calls.back(), (std::vector<double>{5, 4, 3}));
}

TEST_F(FallbackFixture, RecentTargetsAreAvoidedUnlessAllAreRecent) {
  recent = {"th", "in"};
  random.weighted = {0};
  EXPECT_EQ(draw(slowest_of({"th", "he", "in"}), none, none, none), "he");
  EXPECT_EQ(random.weight_calls.back(), (std::vector<double>{4}));
  // When every pair is recent the full list is weighed again and the repeat is still appended, so
  // recent can hold duplicates.
  recent = {"th", "he", "in"};
  random.weighted = {2};
  EXPECT_EQ(draw(slowest_of({"th", "he", "in"}), none, none, none), "in");
  EXPECT_EQ(random.weight_calls.back(), (std::vector<double>{5, 4, 3}));
  EXPECT_EQ(recent, (std::vector<std::string>{"th", "he", "in", "in"}));
}

TEST(RememberTargetDigraph, KeepsTheNewestFourAndIgnoresEmptyPatterns) {
  std::vector<std::string> recent;
  // The list is capped at four entries, dropping the oldest, and an empty pattern is not stored.
  for (const char* p : {"aa", "bb", "", "cc", "dd", "ee"}) remember_target_digraph(recent, p);
  EXPECT_EQ(recent, (std::vector<std::string>{"bb", "cc", "dd", "ee"}));
}

}  // namespace
}  // namespace ks
