// The on-screen keyboard against a real X server (see run_under_xvfb): the layout comes
// from the server's keymap, each character is typed by pressing exactly the keys the board
// lights (real key events through XTEST), and a switch of the server's layout relabels
// the board while the app runs.
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <memory>

#include "app_fixture.hpp"
#include "core/keystroke_capture.hpp"
#include "support/text.hpp"
#include "testing/state_seam.hpp"

namespace ks {
namespace {

using testing::AppFixture;

xcb_connection_t* x11() {
  auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return native ? native->connection() : nullptr;
}

// The server's keycode of an XKB key name, from its current keymap.
xcb_keycode_t keycode(const std::string& name) {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  const int32_t device = xkb_x11_get_core_keyboard_device_id(x11());
  xkb_keymap* keymap =
      xkb_x11_keymap_new_from_device(context, x11(), device, XKB_KEYMAP_COMPILE_NO_FLAGS);
  const xkb_keycode_t code = keymap ? xkb_keymap_key_by_name(keymap, name.c_str()) : 0;
  xkb_keymap_unref(keymap);
  xkb_context_unref(context);
  return static_cast<xcb_keycode_t>(code == XKB_KEYCODE_INVALID ? 0 : code);
}

void fake(uint8_t type, const std::string& key) {
  const xcb_keycode_t code = keycode(key);
  ASSERT_NE(code, 0) << key;
  xcb_test_fake_input(x11(), type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_flush(x11());
  QTest::qWait(15);
}

// Presses what the board lights, step by step ("AD11:1", "AD03:2", "RTSH:1", ...):
// each step's modifiers go down first and up last.
void press_lit_keys(const std::vector<std::string>& lit) {
  for (const char step : {'1', '2'}) {
    std::vector<std::string> modifiers, keys;
    for (const std::string& entry : lit) {
      if (entry.back() != step) continue;
      const std::string name = entry.substr(0, entry.size() - 2);
      (name == "LFSH" || name == "RTSH" || name == "RALT" ? modifiers : keys).push_back(name);
    }
    for (const auto& name : modifiers) fake(XCB_KEY_PRESS, name);
    for (const auto& name : keys) {
      fake(XCB_KEY_PRESS, name);
      fake(XCB_KEY_RELEASE, name);
    }
    for (const auto& name : modifiers) fake(XCB_KEY_RELEASE, name);
  }
}

struct X11Window : AppFixture {
  testing::TestTypingApp* w = nullptr;

  void open() {
    w = &start();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->lesson_frame->input_box->setFocus();
    QTest::qWait(50);
  }
  std::vector<Json> layout_events() const {
    std::vector<Json> found;
    for (const Json& event : w->app().load_debug_events())
      if (event["event_type"] == "keyboard_layout_detected") found.push_back(event["details"]);
    return found;
  }
  // The keys logged from entry `from` on, each with whether it was timed and typed right:
  // "Q+" for a timed, correct Q.
  std::string logged_since(std::size_t from) const {
    std::string keys;
    const auto& log = w->app().capture().keystroke_log();
    for (std::size_t i = from; i < log.size(); ++i) {
      const Json entry = to_record(log[i]);
      const bool timed = entry["dwell_time"].is_number() && entry["dwell_time"] >= 0;
      keys += entry["key"].get<std::string>() + (timed && entry["is_correct"] == true ? "+" : "-");
    }
    return keys;
  }
  // Types `text` by the lit keys alone and checks each character arrives as lit, and that
  // the capture times each one, a dead key's composed character included, as typed by one
  // key. The sentence goes on past it, so no completion clears the box.
  void type_by_lit_keys(const std::string& text) {
    auto& lesson = *w->lesson_frame;
    const std::size_t logged_before = w->app().capture().keystroke_log().size();
    StateSeam::state(w->app()).target_text = text + " et la suite";
    lesson.set_prompt_text(w->state().target_text);
    w->app().update_keyboard_highlight("");
    for (long long i = 0; i < static_cast<long long>(text_length(text)); ++i) {
      const std::vector<std::string> lit = lesson.keyboard_frame->lit_keys();
      const std::string expected = slice(text, 0, i + 1);
      ASSERT_FALSE(lit.empty()) << "nothing lit before " << char_at(text, i);
      press_lit_keys(lit);
      const bool arrived = QTest::qWaitFor(
          [&] {
            return lesson.input_text() == expected ||
                   static_cast<long long>(text_length(lesson.input_text())) > i + 1;
          },
          2000);
      ASSERT_TRUE(arrived) << "lit " << ::testing::PrintToString(lit) << " typed \""
                           << lesson.input_text() << "\", expected \"" << expected << "\"";
      ASSERT_EQ(lesson.input_text(), expected) << ::testing::PrintToString(lit);
      QTest::qWait(40);  // the release, which moves the light on, comes after the text
    }
    std::string expected_log;
    for (const char32_t c : decode_utf8(text)) expected_log += encode_utf8(c) + "+";
    EXPECT_EQ(logged_since(logged_before), expected_log);
    EXPECT_EQ(lesson.keyboard_frame->lit_keys(), std::vector<std::string>{"SPCE:1"});
  }
};

TEST(X11KeyboardLayout, FollowsTheServerLayoutAndLightsTheKeysThatTypeEachCharacter) {
  if (!x11()) GTEST_SKIP() << "Qt is not on an X server; run through tests/x11/run_under_xvfb";
  X11Window f;
  f.open();
  const KeyboardLayout& layout = f.w->app().keyboard_layout();
  EXPECT_EQ(layout.name(), (LayoutName{"fr", ""}));
  EXPECT_EQ(f.w->lesson_frame->keyboard_frame->key("AD01")->main_label(), "A");
  EXPECT_EQ(f.w->lesson_frame->keyboard_frame->key("RALT")->main_label(), "AltGr");
  EXPECT_EQ(f.w->lesson_frame->keyboard_frame->key("AE02")->main_label(), "\u00e9");  // 2 above
  ASSERT_EQ(f.layout_events().size(), 1u);
  EXPECT_EQ(f.layout_events()[0], Json({{"layout", "fr"}, {"variant", ""}, {"source", "system"}}));

  // Letters, Shift, AltGr, the digit row's own characters and, last, a dead key: the input
  // method takes the dead key's and the base key's presses and commits the composed
  // character; the base key's release ends it.
  f.type_by_lit_keys("Qui a vu \u00e7a \u00e0 1\u20ac ? \u00ca");

  // setxkbmap sends a new keymap; the board follows while the app runs.
  ASSERT_EQ(QProcess::execute("setxkbmap", {"de"}), 0);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return f.w->app().keyboard_layout().name() == LayoutName{"de", ""};
      },
      5000));
  EXPECT_EQ(f.w->lesson_frame->keyboard_frame->key("AD06")->main_label(), "Z");
  EXPECT_EQ(f.w->lesson_frame->keyboard_frame->key("AB01")->main_label(), "Y");
  EXPECT_EQ(f.w->lesson_frame->keyboard_frame->key("AC10")->main_label(), "\u00d6");
  ASSERT_EQ(f.layout_events().size(), 2u);
  EXPECT_EQ(f.layout_events()[1]["layout"], "de");
  f.w->lesson_frame->input_box->clear();
  f.type_by_lit_keys("Zw\u00f6lf @ \u00e9");
  ASSERT_EQ(QProcess::execute("setxkbmap", {"fr"}), 0);  // leave the server as found
}

}  // namespace
}  // namespace ks
