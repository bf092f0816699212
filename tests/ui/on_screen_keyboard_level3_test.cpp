// The key the board lights and names for a character on the third level: AltGr where the
// right Alt gives that level, Neo's Mod3 (Caps Lock or the key beside Return) where not.
#include <gtest/gtest.h>

#include "keymap/xkb_layout.hpp"
#include "ui/on_screen_keyboard.hpp"

namespace ks {
namespace {

KeyboardLayout compiled_layout(const LayoutName& name) {
  std::string error;
  auto layout = compile_layout(name, error);
  EXPECT_TRUE(layout) << error;
  return layout.value_or(us_layout());
}

std::vector<std::string> lit_for(OnScreenKeyboard& board, const KeyboardLayout& layout,
                                 const char* character) {
  const KeyPath* path = layout.path_for(character);
  if (!path) return {"none"};
  board.light(*path);
  return board.lit_keys();
}

using Keys = std::vector<std::string>;

TEST(OnScreenKeyboardLevel3, NeoLightsTheMod3OfTheOtherHandAndAltGrComesBackOnFrench) {
  const KeyboardLayout neo = compiled_layout({"de", "neo"});
  const KeyboardLayout french = compiled_layout({"fr", ""});
  OnScreenKeyboard board;
  board.show_layout(neo, false);
  EXPECT_EQ(board.key("RALT")->main_label(), "Mod4");
  EXPECT_EQ(board.key("CAPS")->main_label(), "Mod3");
  EXPECT_EQ(board.key("CAPS")->accessibleName(), "Mod3");
  EXPECT_FALSE(board.key("CAPS")->isHidden());
  EXPECT_EQ(board.key("BKSL")->main_label(), "Mod3");
  EXPECT_EQ(lit_for(board, neo, "{"), (Keys{"AC03:1", "BKSL:1"}));
  EXPECT_EQ(lit_for(board, neo, "?"), (Keys{"CAPS:1", "AC06:1"}));
  EXPECT_EQ(lit_for(board, neo, "E"), (Keys{"AC04:1", "RTSH:1"}));

  board.show_layout(french, false);
  EXPECT_TRUE(board.key("CAPS")->isHidden());
  EXPECT_EQ(board.key("RALT")->main_label(), "AltGr");
  EXPECT_NE(board.key("BKSL")->main_label(), "Mod3");
  EXPECT_EQ(lit_for(board, french, "@"), (Keys{"AE10:1", "RALT:1"}));
  EXPECT_EQ(lit_for(board, french, "{"), (Keys{"AE04:1", "RALT:1"}));
}

}  // namespace
}  // namespace ks
