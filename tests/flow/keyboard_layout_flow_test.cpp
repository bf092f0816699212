// The layout in use (system, Options, fallbacks), its debug event, the finger hint and the
// notice when typing suggests another layout. Layouts are compiled from xkb-data.
#include <gtest/gtest.h>

#include "flow/rules/layout_mismatch.hpp"
#include "keymap/xkb_layout.hpp"
#include "typing_fixture.hpp"

namespace ks {
namespace {

using testing::TypingFixture;

KeyboardLayout compiled(const char* name) {
  std::string error;
  auto layout = compile_layout(*LayoutName::parse(name), error);
  EXPECT_TRUE(layout) << error;
  return layout.value_or(us_layout());
}

std::vector<Json> layout_events(const TypingFixture& f) {
  std::vector<Json> found;
  for (const Json& event : f.app->load_debug_events())
    if (event["event_type"] == "keyboard_layout_detected") found.push_back(event["details"]);
  return found;
}

TEST(KeyboardLayoutChoice, SystemOptionsAndFallbacks) {
  const struct {
    const char* setting;
    const char* system;  // nullptr: the platform gives no keymap
    const char* problem;
    const char* layout;
    const char* source;
    const char* console;  // "" for none
  } cases[] = {
      {"", "fr", "", "fr", "system", ""},
      {"", nullptr, "", "us", "default", ""},
      {"", nullptr, "the X server's keymap could not be read", "us", "fallback",
       "Keyboard layout: the X server's keymap could not be read; the keyboard shows English "
       "(US).\n"},
      {"de(neo)", "fr", "", "de(neo)", "options", ""},
      {"zz(nothing)", "fr", "", "us", "fallback",
       "Keyboard layout: no keymap could be compiled for the layout zz(nothing); the keyboard "
       "shows English (US).\n"},
      {"../fr", nullptr, "", "us", "fallback",
       "Keyboard layout: \"../fr\" is no layout name; the keyboard shows English (US).\n"},
  };
  for (const auto& c : cases) {
    TypingFixture f("ma");
    f.state().keyboard_layout = c.setting;
    f.console.str("");
    f.app->set_system_keyboard_layout(c.system ? std::optional(compiled(c.system)) : std::nullopt,
                                      c.problem);
    EXPECT_EQ(f.app->keyboard_layout().name().text(), c.layout) << c.setting;
    EXPECT_EQ(f.view.shown_layout->text(), c.layout) << c.setting;
    EXPECT_EQ(f.console.text(), c.console) << c.setting;
    const auto events = layout_events(f);
    ASSERT_EQ(events.size(), 1u) << c.setting;
    EXPECT_EQ(events[0]["source"], c.source) << c.setting;
    EXPECT_EQ(events[0]["layout"], f.app->keyboard_layout().name().layout);
    EXPECT_EQ(events[0]["variant"], f.app->keyboard_layout().name().variant);
    // Typing goes on with whatever board is in use.
    EXPECT_TRUE(f.view.lit_key) << c.setting;
  }
}

TEST(KeyboardLayoutChoice, EverySwitchIsLoggedOnceAndRelightsTheNextKey) {
  TypingFixture f("ma");
  f.app->update_keyboard_highlight("");
  EXPECT_EQ(f.view.lit_key, "AB07");  // m on US QWERTY
  f.app->set_system_keyboard_layout(compiled("fr"));
  EXPECT_EQ(f.view.lit_key, "AC10");                  // m on AZERTY
  f.app->set_system_keyboard_layout(compiled("fr"));  // the same layout again
  f.app->set_system_keyboard_layout(compiled("de"));
  f.app->choose_keyboard_layout("us(dvorak)");
  EXPECT_EQ(f.view.lit_key, "AB07");  // m on Dvorak
  std::vector<std::string> seen;
  for (const Json& event : layout_events(f))
    seen.push_back(event["layout"].get<std::string>() + "(" + event["variant"].get<std::string>() +
                   ") " + event["source"].get<std::string>());
  EXPECT_EQ(seen, (std::vector<std::string>{"fr() system", "de() system", "us(dvorak) options"}));
  EXPECT_EQ(f.app->keyboard_layout_caption(), "Keyboard layout: English (Dvorak)");
  f.app->choose_keyboard_layout("");
  EXPECT_EQ(f.app->keyboard_layout_caption(), "Keyboard layout: Follow system (German)");
  EXPECT_NE(f.dir.read(SETTINGS_FILE).find("\"keyboard_layout\": \"\""), std::string::npos);
}

TEST(KeyboardLayoutChoice, FingerColoursNameTheFingerOfTheNextKey) {
  TypingFixture f("a;\u00e9");
  f.app->update_keyboard_highlight("");
  EXPECT_EQ(f.view.key_hint, "");
  f.app->toggle_finger_colours();
  EXPECT_TRUE(f.view.finger_colours);
  EXPECT_EQ(f.view.key_hint, "Next key: left little finger");
  f.app->update_keyboard_highlight("a");
  EXPECT_EQ(f.view.key_hint, "Next key: right little finger");
  f.app->update_keyboard_highlight("a;");
  EXPECT_EQ(f.view.key_hint, "Not on your keyboard layout: \u00e9");
  EXPECT_NE(f.dir.read(SETTINGS_FILE).find("\"show_finger_colours\": true"), std::string::npos);
}

// Typing on after a switch, a change of the finger colours or a new sentence lights and
// names the keys of the board and sentence now in use, not those of the last key.
TEST(KeyboardLayoutChoice, TypingOnAfterAChangeFollowsTheBoardAndSentenceInUse) {
  TypingFixture f("mama");
  f.type("m", 1000.0);
  EXPECT_EQ(f.view.lit_key, "AC01");  // a on US QWERTY
  f.app->set_system_keyboard_layout(compiled("fr"));
  f.type("a", 1001.0);
  EXPECT_EQ(f.view.lit_key, "AC10");  // m on AZERTY
  EXPECT_EQ(f.view.key_hint, "");
  f.app->toggle_finger_colours();
  f.type("m", 1002.0);
  EXPECT_EQ(f.view.lit_key, "AD01");  // a on AZERTY
  EXPECT_EQ(f.view.key_hint, "Next key: left little finger");
  f.state().target_text = "mame";
  f.app->update_keyboard_highlight(f.app->typed_text());
  EXPECT_EQ(f.view.lit_key, "AD03");  // e on AZERTY
  EXPECT_EQ(f.view.key_hint, "Next key: left middle finger");
  f.state().target_text = "mam\u0436";
  f.app->update_keyboard_highlight(f.app->typed_text());
  EXPECT_EQ(f.view.lit_key, std::nullopt);
  EXPECT_EQ(f.view.key_hint, "Not on your keyboard layout: \u0436");
}

TEST(LayoutMismatch, ARepeatedSubstitutionWithinOneSentence) {
  const struct {
    const char* target;
    const char* typed;
    bool mismatch;
  } cases[] = {
      {"a banana", "q bqnqna", true},   // AZERTY keys on a QWERTY setting
      {"a banana", "q bQnana", true},   // case ignored
      {"a banana", "s banana", false},  // one slip
      {"the cat", "tje cst", false},    // two different slips
      {"a.a.", "a,a,", false},          // punctuation is not a letter of another layout
  };
  for (const auto& c : cases) {
    TypingFixture f(std::string(c.target) + " and more");
    f.type_text(c.typed, 1000.0);
    EXPECT_EQ(shows_layout_mismatch(f.capture().keystroke_log(), f.state().target_text), c.mismatch)
        << c.typed;
  }
}

TEST(LayoutMismatch, FiveSentencesInARowBringTheNoticeOnce) {
  TypingFixture f("a banana");
  double t = 1000.0;
  const auto sentence = [&](const char* typed) {
    f.state().target_text = "a banana";
    f.view.input.clear();
    f.type_text(typed, t);
    t += 10.0;
  };
  for (int i = 0; i < 4; ++i) sentence("q bqnqnq");
  sentence("a banana");  // a clean sentence breaks the run
  for (int i = 0; i < 4; ++i) sentence("q bqnqnq");
  EXPECT_NE(f.view.key_hint, LAYOUT_MISMATCH_NOTICE);
  sentence("q bqnqnq");
  EXPECT_EQ(f.view.key_hint, LAYOUT_MISMATCH_NOTICE);
  f.app->update_keyboard_highlight("a");  // it stays while typing goes on
  EXPECT_EQ(f.view.key_hint, LAYOUT_MISMATCH_NOTICE);

  f.app->choose_keyboard_layout("fr");
  EXPECT_EQ(f.view.key_hint, "");
  for (int i = 0; i < 6; ++i) sentence("w bwnwnw");  // once per run
  EXPECT_EQ(f.view.key_hint, "");
}

}  // namespace
}  // namespace ks
