#pragma once
// A started controller with a chosen target, and keys typed into the recording view the
// way the input box delivers them: the press before the box changes, the release after.
#include <string>

#include "controller_fixture.hpp"
#include "support/text.hpp"
#include "testing/state_seam.hpp"

namespace ks::testing {

// A key that produces `ch`; the code stands for the physical key (case-blind, as a key is).
inline KeyInput char_key(const std::string& ch) {
  const std::u32string cp = decode_utf8(to_lower(ch));
  return {ch == " " ? "space" : ch, ch, cp.empty() ? 0 : static_cast<int>(cp[0])};
}
inline KeyInput named_key(const std::string& name, int code) { return {name, "", code}; }
inline const KeyInput kBackSpace{"BackSpace", "\b", 22};

// Times are binary fractions (0.25, 0.125) so differences compare exactly.
struct TypingFixture : ControllerFixture {
  explicit TypingFixture(const std::string& target) {
    StateSeam::state(start()).target_text = target;
  }

  AppState& state() { return StateSeam::state(*app); }
  const LearningState& learning() const { return app->learning(); }
  const SentenceCapture& capture() const { return app->capture(); }
  void press(const KeyInput& key, double t) {
    clock.set(t);
    app->key_pressed(key);
  }
  void release(const KeyInput& key, double t) {
    clock.set(t);
    app->check_text(key);
  }
  // Types one character: press at t, release at t + dwell.
  void type(const std::string& ch, double t, double dwell = 0.125) {
    press(char_key(ch), t);
    view.input += ch;
    release(char_key(ch), t + dwell);
  }
  // Types each character of text, one every `gap` seconds from t.
  void type_text(const std::string& text, double t, double gap = 0.25) {
    for (const auto cp : decode_utf8(text)) {
      type(encode_utf8(cp), t);
      t += gap;
    }
  }
  void backspace(double t, double dwell = 0.125) {
    press(kBackSpace, t);
    const std::u32string text = decode_utf8(view.input);
    view.input = encode_utf8(text.substr(0, text.empty() ? 0 : text.size() - 1));
    release(kBackSpace, t + dwell);
  }
  // The entry as the session record stores it.
  Json entry(std::size_t i) const { return to_record(app->capture().keystroke_log().at(i)); }
  // Details of the first debug event of that type; null when there is none.
  Json event_details(const std::string& type) const {
    for (const Json& event : app->load_debug_events())
      if (event["event_type"] == type) return event["details"];
    return nullptr;
  }
};

}  // namespace ks::testing
