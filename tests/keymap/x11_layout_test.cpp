/*
 * Checks that layout_name_from_rules picks the layout and variant of the active group from a rules
 * string whose fields are separated by NUL characters.
 */
#include "keymap/x11_layout.hpp"

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(X11RulesNames, TheLayoutOfTheActiveGroup) {
  using namespace std::string_literals;
  // The s suffix keeps the embedded NULs inside each std::string. Group 1 takes the second
  // comma-separated entry of both the layout and variant fields. A group with no entry, or an
  // empty string, gives an empty name.
  const struct {
    std::string rules;
    unsigned group;
    LayoutName name;
  } cases[] = {
      {"evdev\0pc105\0fr\0\0\0"s, 0, {"fr", ""}},
      {"evdev\0pc105\0us,de\0,neo\0grp:alt_shift_toggle\0"s, 1, {"de", "neo"}},
      {"evdev\0pc105\0us,de\0,neo\0"s, 2, {"", ""}},
      {""s, 0, {"", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(layout_name_from_rules(c.rules, c.group), c.name);
}

}  // namespace
}  // namespace ks
