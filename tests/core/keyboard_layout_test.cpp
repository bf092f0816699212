/*
 * Checks parsing of layout names with an optional variant in parentheses, the board positions of
 * key codes on the two board shapes, and the finger chosen for a position by its row and column.
 */
#include "core/keyboard_layout.hpp"

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(LayoutName, ParsesLayoutAndVariant) {
  // Rejected texts include an empty name, an unclosed or empty variant, and ones holding a slash,
  // dots or a space.
  const std::pair<const char*, std::optional<LayoutName>> cases[] = {
      {"fr", LayoutName{"fr", ""}},
      {"de(neo)", LayoutName{"de", "neo"}},
      {"us(alt-intl)", LayoutName{"us", "alt-intl"}},
      {"", std::nullopt},
      {"de(neo", std::nullopt},
      {"de()", std::nullopt},
      {"../etc", std::nullopt},
      {"fr de", std::nullopt},
  };
  for (const auto& [text, name] : cases) {
    EXPECT_EQ(LayoutName::parse(text), name) << text;
    if (name) {
      // Each accepted name must print back to the exact text it came from, so parse and text()
      // round-trip.
      EXPECT_EQ(name->text(), text);
    }
  }
}

TEST(BoardGeometry, PositionsCountFromTheClassicKeys) {
  const struct {
    BoardShape shape;
    const char* key;
    std::optional<KeyPosition> position;
  } cases[] = {
      {BoardShape::ansi, "AE01", KeyPosition{0, 0}}, {BoardShape::ansi, "TLDE", KeyPosition{0, -1}},
      {BoardShape::ansi, "AD10", KeyPosition{1, 9}}, {BoardShape::ansi, "BKSL", KeyPosition{1, 12}},
      {BoardShape::iso, "BKSL", KeyPosition{2, 11}}, {BoardShape::iso, "LSGT", KeyPosition{3, -1}},
      {BoardShape::iso, "AB01", KeyPosition{3, 0}},  {BoardShape::ansi, "LSGT", std::nullopt},
      {BoardShape::ansi, "SPCE", KeyPosition{4, 0}},
  };
  // Columns count from the first number key at 0, so keys to its left get -1; the ISO-only key has
  // no ANSI place, and the backslash key sits in a different row and column per shape.
  for (const auto& c : cases) EXPECT_EQ(board_position(c.shape, c.key), c.position) << c.key;
}

TEST(BoardGeometry, FingersByColumn) {
  // Columns -1 and 0 share the left little finger, 3 and 4 the left index, column 5 starts the
  // right index, and row 4, column 0 is the thumb.
  EXPECT_EQ(finger_for({2, -1}), Finger::left_little);
  EXPECT_EQ(finger_for({2, 0}), Finger::left_little);
  EXPECT_EQ(finger_for({2, 3}), Finger::left_index);
  EXPECT_EQ(finger_for({2, 4}), Finger::left_index);
  EXPECT_EQ(finger_for({2, 5}), Finger::right_index);
  EXPECT_EQ(finger_for({1, 11}), Finger::right_little);
  EXPECT_EQ(finger_for({4, 0}), Finger::thumb);
  EXPECT_STREQ(finger_name(Finger::left_ring), "left ring finger");
}

}  // namespace
}  // namespace ks
