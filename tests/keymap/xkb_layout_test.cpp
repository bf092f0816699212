/*
 * Checks layouts compiled from real XKB keymaps, with keys named by XKB key codes such as AD01 or
 * AC10. For each layout it checks the symbol each key types at its base, Shift and AltGr levels
 * and whether that symbol is dead. It also checks the board shape, the name and description, and
 * the key presses that reach a character. The rest covers the error texts for layouts that cannot
 * be used, the registry's list of choices, and which keys hold the third and fifth levels.
 */
#include "keymap/xkb_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "keymap/compiled_layouts.hpp"
#include "keymap/layout_registry.hpp"

namespace ks {
namespace {

using testing::compiled;
using testing::describe;

// dead defaults to false, so only rows for dead keys spell it out. text is the string the level
// produces.
struct LabelCase {
  const char* layout;
  const char* key;
  KeyLevel level;
  const char* text;
  bool dead = false;
};

TEST(CompiledLayout, KeysOfTheBlockTypeWhatTheRealKeymapSays) {
  const LabelCase cases[] = {
      {"us", "AD01", KeyLevel::base, "q"},
      {"us", "AC10", KeyLevel::base, ";"},
      {"us", "AE01", KeyLevel::shift, "!"},
      {"us", "TLDE", KeyLevel::base, "`"},
      {"us", "BKSL", KeyLevel::base, "\\"},
      {"us", "SPCE", KeyLevel::base, " "},
      {"us(dvorak)", "AD01", KeyLevel::base, "'"},
      {"us(dvorak)", "AD04", KeyLevel::base, "p"},
      {"us(dvorak)", "AC02", KeyLevel::base, "o"},
      {"us(dvorak)", "AB10", KeyLevel::base, "z"},
      {"us(colemak)", "AD03", KeyLevel::base, "f"},
      {"us(colemak)", "AC02", KeyLevel::base, "r"},
      {"us(colemak)", "AC10", KeyLevel::base, "o"},
      {"fr", "AD01", KeyLevel::base, "a"},
      {"fr", "AC10", KeyLevel::base, "m"},
      {"fr", "AB01", KeyLevel::base, "w"},
      {"fr", "AE01", KeyLevel::base, "&"},
      {"fr", "AE01", KeyLevel::shift, "1"},
      {"fr", "AE02", KeyLevel::base, "é"},
      {"fr", "AD11", KeyLevel::base, "^", true},
      {"fr(bepo)", "AD01", KeyLevel::base, "b"},
      {"fr(bepo)", "AD02", KeyLevel::base, "é"},
      {"fr(bepo)", "AC04", KeyLevel::base, "e"},
      {"de", "AD06", KeyLevel::base, "z"},
      {"de", "AB01", KeyLevel::base, "y"},
      {"de", "AC10", KeyLevel::base, "ö"},
      {"de", "AE11", KeyLevel::base, "ß"},
      {"de", "AD01", KeyLevel::altgr, "@"},
      {"de", "AE12", KeyLevel::base, "´", true},
      {"de(neo)", "AD01", KeyLevel::base, "x"},
      {"de(neo)", "AC03", KeyLevel::base, "a"},
      {"de(neo)", "AC04", KeyLevel::base, "e"},
      {"gb", "AE02", KeyLevel::shift, "\""},
      {"gb", "BKSL", KeyLevel::base, "#"},
      {"gb", "LSGT", KeyLevel::base, "\\"},
      {"es", "AC10", KeyLevel::base, "ñ"},
      {"es", "AD11", KeyLevel::base, "`", true},
      {"us(intl)", "AC11", KeyLevel::base, "´", true},
      {"us(intl)", "AE06", KeyLevel::shift, "^", true},
      {"us(intl)", "AD03", KeyLevel::altgr, "é"},
  };
  for (const auto& c : cases) {
    const LayoutKey* key = compiled(c.layout).key(c.key);
    // ASSERT ends the loop at the first missing key, so the next line never dereferences a null
    // pointer.
    ASSERT_NE(key, nullptr) << c.layout << " " << c.key;
    // KeyLevel values index levels directly, so their order must match the order of the levels
    // array.
    const KeySymbol& symbol = key->levels[static_cast<int>(c.level)];
    EXPECT_EQ(symbol.text, c.text) << c.layout << " " << c.key;
    EXPECT_EQ(symbol.dead, c.dead) << c.layout << " " << c.key;
  }
}

TEST(CompiledLayout, BoardShapeAndNames) {
  EXPECT_EQ(compiled("us").shape(), BoardShape::ansi);
  EXPECT_EQ(compiled("us(dvorak)").shape(), BoardShape::ansi);
  EXPECT_EQ(compiled("gb").shape(), BoardShape::iso);
  EXPECT_EQ(compiled("de").shape(), BoardShape::iso);
  EXPECT_EQ(compiled("us").key("LSGT"), nullptr);  // no extra key on an ANSI board
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(compiled("de(neo)").name(), (LayoutName{"de", "neo"}));
  EXPECT_EQ(compiled("de(neo)").description(), "German (Neo 2)");
  EXPECT_EQ(compiled("fr").description(), "French");
}

// way is the text describe makes from a path: key names, "+Shift" or "+AltGr" for a held modifier,
// " then " between presses, or "none" when the layout cannot type the character.
struct WayCase {
  const char* layout;
  const char* character;
  const char* way;
};

TEST(CompiledLayout, TheWayToEachCharacter) {
  const WayCase cases[] = {
      {"us", "a", "AC01"},
      {"us", "A", "AC01+Shift"},
      {"us", "!", "AE01+Shift"},
      {"us", " ", "SPCE"},
      {"us", "é", "none"},
      {"us", "ж", "none"},
      {"us(dvorak)", "s", "AC10"},
      {"us(colemak)", "t", "AC04"},
      {"fr", "a", "AD01"},
      {"fr", "1", "AE01+Shift"},
      {"fr", "é", "AE02"},
      {"fr", "@", "AE10+AltGr"},
      {"fr", "ê", "AD11 then AD03"},
      {"fr", "Ê", "AD11 then AD03+Shift"},
      {"fr", "ë", "AD11+Shift then AD03"},
      {"fr(bepo)", "e", "AC04"},
      {"de", "z", "AD06"},
      {"de", "Z", "AD06+Shift"},
      {"de", "€", "AD03+AltGr"},
      {"de", "é", "AE12 then AD03"},
      {"de(neo)", "e", "AC04"},
      {"gb", "£", "AE03+Shift"},
      {"gb", "\\", "LSGT"},
      {"es", "ñ", "AC10"},
      {"es", "à", "AD11 then AC01"},
      {"us(intl)", "é", "AD03+AltGr"},
      {"us(intl)", "ê", "AE06+Shift then AD03"},
      {"us(intl)", "ã", "TLDE+Shift then AC01"},
  };
  // Dead keys show up as two presses. On fr, ê is AD11 then AD03; Ê puts Shift on the letter,
  // while ë puts Shift on the dead key instead.
  for (const auto& c : cases)
    EXPECT_EQ(describe(compiled(c.layout).path_for(c.character)), c.way)
        << c.layout << " " << c.character;
}

TEST(CompiledLayout, BadLayoutsFailWithAReason) {
  std::string error;
  // An unknown layout fails, and the error names it in layout(variant) form.
  EXPECT_FALSE(compile_layout({"zz", "nothing"}, error));
  EXPECT_NE(error.find("zz(nothing)"), std::string::npos) << error;

  // A keymap that reads fine but types digits only.
  const std::string digits_only = R"(xkb_keymap {
    xkb_keycodes { <AE01> = 10; <AE02> = 11; };
    xkb_types { include "basic" };
    xkb_compat { include "basic" };
    xkb_symbols { key <AE01> { [ 1 ] }; key <AE02> { [ 2 ] }; };
  };)";
  error.clear();
  // This keymap parses, so the failure comes from the check on what it types, not from reading it.
  EXPECT_FALSE(layout_from_keymap_text(digits_only, {"digits", ""}, error));
  EXPECT_NE(error.find("types no letters"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(layout_from_keymap_text("xkb_keymap { broken", {"broken", ""}, error));
  // For text that cannot be parsed, the message is exactly this sentence with no parser detail.
  EXPECT_EQ(error, "the keymap could not be read");
}

TEST(LayoutRegistry, ListsLayoutsWithTheirDescriptions) {
  const auto& choices = layout_choices();
  // The lambda returns at the first choice with the requested name, so a right name with a wrong
  // description fails instead of searching on.
  const auto has = [&](const char* layout, const char* variant, const char* description) {
    for (const auto& choice : choices)
      if (choice.name == LayoutName{layout, variant}) return choice.description == description;
    return false;
  };
  EXPECT_TRUE(has("fr", "", "French"));
  EXPECT_TRUE(has("de", "neo", "German (Neo 2)"));
  EXPECT_TRUE(has("us", "", "English (US)"));
  // A name that is not in the registry falls back to its layout(variant) form.
  EXPECT_EQ(layout_description({"zz", "q"}), "zz(q)");
}

}  // namespace
}  // namespace ks

namespace ks {
namespace {

// The third level is held where the keymap gives it: AltGr on the right Alt for most
// layouts; Neo's Mod3 on Caps Lock and on the key beside Return, held by the hand that
// does not press the character's key, with the fifth level (Mod4) on the right Alt.
TEST(CompiledLayout, TheKeyHeldForTheThirdLevel) {
  const struct {
    const char* layout;
    const char* for_left_hand;
    const char* for_right_hand;
    const char* label;
  } cases[] = {
      {"fr", "RALT", "RALT", "AltGr"},       {"de", "RALT", "RALT", "AltGr"},
      {"us(intl)", "RALT", "RALT", "AltGr"}, {"gb", "RALT", "RALT", "AltGr"},
      {"fr(bepo)", "RALT", "RALT", "AltGr"}, {"us", "RALT", "RALT", "AltGr"},  // none drawn
      {"de(neo)", "BKSL", "CAPS", "Mod3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    // for_left_hand is the key held when the character's key is on the left. Neo gives BKSL there
    // and CAPS for the right, so the other hand holds the modifier.
    const Level3Modifier modifier = level3_modifier(compiled(c.layout));
    EXPECT_EQ(modifier.for_left_hand, c.for_left_hand);
    EXPECT_EQ(modifier.for_right_hand, c.for_right_hand);
    EXPECT_EQ(modifier.label, c.label);
  }
  const auto has = [](const std::vector<std::string>& keys, const char* name) {
    return std::find(keys.begin(), keys.end(), name) != keys.end();
  };
  // Only membership is checked in level3_keys and level5_keys, not the order of the names.
  const KeyboardLayout& neo = compiled("de(neo)");
  EXPECT_TRUE(has(neo.level3_keys(), "CAPS"));
  EXPECT_TRUE(has(neo.level3_keys(), "BKSL"));
  EXPECT_FALSE(has(neo.level3_keys(), "RALT"));
  EXPECT_TRUE(has(neo.level5_keys(), "RALT"));
  EXPECT_TRUE(has(compiled("fr").level3_keys(), "RALT"));

  // Neo's third level holds its brackets and punctuation, on both hands.
  const struct {
    const char* character;
    const char* way;
    bool left_hand;
  } ways[] = {{"{", "AC03+AltGr", true},
              {"[", "AD03+AltGr", true},
              {"?", "AC06+AltGr", false},
              {"(", "AC07+AltGr", false}};
  for (const auto& w : ways) {
    SCOPED_TRACE(w.character);
    const KeyPath* path = neo.path_for(w.character);
    // describe writes "+AltGr" for the third level even on Neo, whose held key is labelled Mod3.
    EXPECT_EQ(describe(path), w.way);
    // path_for can return null, so the hand check runs only when a path exists. front() is the
    // path's first press, the character's own key here.
    if (path) {
      EXPECT_EQ(pressed_by_left_hand(neo.shape(), path->front().key), w.left_hand);
    }
  }
}

}  // namespace
}  // namespace ks
