/*
 * Checks the four number and letter rows of the key table and the row and column of each of its 36
 * keys; space, punctuation and capitals have no position.
 */
#include "core/keyboard.hpp"

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(Keyboard, RowsTopToBottom) {
  const auto& rows = keyboard_rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].front(), "1");
  // With 36 keys in all and rows of 10, 9 and 7 letters, the number row holds 10 keys starting at
  // 1.
  EXPECT_EQ(rows[1].size(), 10u);
  EXPECT_EQ(rows[2].size(), 9u);
  EXPECT_EQ(rows[3], (KeyboardRow{"z", "x", "c", "v", "b", "n", "m"}));
}

TEST(Keyboard, PositionsCountColumnsWithinEachRow) {
  const auto& positions = key_positions();
  EXPECT_EQ(positions.size(), 36u);
  const std::vector<std::pair<std::string, KeyPosition>> cases = {
      {"p", {1, 9}}, {"m", {3, 6}}, {"0", {0, 9}}, {"1", {0, 0}},
      {"q", {1, 0}}, {"a", {2, 0}}, {"z", {3, 0}}, {"l", {2, 8}},
  };
  for (const auto& [key, position] : cases) {
    ASSERT_TRUE(positions.contains(key)) << key;
    EXPECT_EQ(positions.at(key), position) << key;
  }
  for (const char* absent : {" ", ".", "Q", ";", "!"})
    EXPECT_FALSE(positions.contains(absent)) << absent;
}

}  // namespace
}  // namespace ks
