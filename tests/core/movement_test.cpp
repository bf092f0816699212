#include "core/movement.hpp"

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(MovementHeavy, LongReachesArePairsThreeOrMoreKeysApart) {
  for (const char* heavy : {"qp", "mp", "do", "QP", "1m"})
    EXPECT_TRUE(is_movement_heavy(heavy)) << heavy;
  for (const char* light : {"th", "az", "The", "q", "", "q.", "\xC3\xA9p", "de"})
    EXPECT_FALSE(is_movement_heavy(light)) << light;
}

}  // namespace
}  // namespace ks
