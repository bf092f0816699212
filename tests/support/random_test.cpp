/*
 * Checks SeededRandom: one seed gives the same draws, rolls stay within [0, 1), integer bounds are
 * inclusive, zero weights are never chosen, sample gives distinct indices, and uuid4 has version 4
 * form. Checks ScriptedRandom: values come from queues, an empty roll queue yields 0.0, weights
 * passed are recorded and draws are counted.
 */
#include "support/random.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "testing/scripted_random.hpp"

namespace ks {
namespace {

TEST(Random, SeededDrawsStayInRangeAndRepeat) {
  SeededRandom a(7), b(7);
  for (int i = 0; i < 1000; ++i) {
    const double r = a.roll();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    ASSERT_EQ(r, b.roll());
  }
  std::set<long long> seen;
  // 500 draws reach both bounds, so integer(3, 5) includes 5.
  for (int i = 0; i < 500; ++i) seen.insert(a.integer(3, 5));
  EXPECT_EQ(seen, (std::set<long long>{3, 4, 5}));
  // Index 0 has weight zero and is never drawn.
  for (int i = 0; i < 200; ++i) EXPECT_NE(a.weighted_index({0.0, 1.0, 0.0}), 0u);
  const auto s = a.sample(10, 4);
  EXPECT_EQ(std::set<std::size_t>(s.begin(), s.end()).size(), 4u);
}

TEST(Random, Uuid4Format) {
  SeededRandom r(1);
  const std::regex shape("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  const auto u = r.uuid4();
  EXPECT_EQ(u.size(), 36u);
  EXPECT_TRUE(std::regex_match(u, shape)) << u;
  EXPECT_NE(u, r.uuid4());
  ScriptedRandom s;
  EXPECT_TRUE(std::regex_match(s.uuid4(), shape));
}

TEST(Random, ScriptedDrawsComeFromTheirQueues) {
  ScriptedRandom r;
  r.rolls = {0.9, 0.1};
  r.indices = {2};
  r.weighted = {1};
  EXPECT_EQ(r.roll(), 0.9);
  EXPECT_EQ(r.roll(), 0.1);
  // The roll queue is empty, so the default 0.0 comes back.
  EXPECT_EQ(r.roll(), 0.0);
  EXPECT_EQ(r.index(5), 2u);
  EXPECT_EQ(r.weighted_index({5, 4, 3}), 1u);
  EXPECT_EQ(r.weight_calls.front(), (std::vector<double>{5, 4, 3}));
  // Five draws: three rolls, one index and one weighted index.
  EXPECT_EQ(r.draws, 5);
}

}  // namespace
}  // namespace ks
