/*
 * Checks is_movement_heavy: only two-key texts with a key distance of three or more are heavy, in
 * either case; any other length, a space, punctuation or an accented letter never is.
 */
#include "core/movement.hpp"

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(MovementHeavy, DistanceOfThreeOrMoreBetweenTwoKeys) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"qp", true},  {"mp", true},  {"do", true},  {"QP", true},      {"Mp", true},   {"1q", false},
      {"1a", false}, {"1z", true},  {"th", false}, {"az", false},     {"The", false}, {"t", false},
      {"", false},   {"t ", false}, {"t.", false}, {"\u00e9p", false}};
  for (const auto& [text, heavy] : cases) EXPECT_EQ(is_movement_heavy(text), heavy) << text;
}

}  // namespace
}  // namespace ks
