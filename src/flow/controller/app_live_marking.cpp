// Live marking while typing: prompt colours, input-box marks, the lit key, the prompt
// pulses and the live and final speed in the guide panel.
#include "flow/controller/app_controller.hpp"
#include "flow/rules/layout_mismatch.hpp"
#include "flow/texts/colours.hpp"
#include "flow/texts/speed_text.hpp"
#include "support/text.hpp"

namespace ks {

// A wrongly typed position shows in the colour of the next position to type; typed
// characters past the target's end leave the prompt alone.
void AppController::update_prompt_colors(const std::string& typed) {
  if (!view_ || !typing_open_) return;
  const std::u32string& target = prompt_keys().characters;
  const std::u32string text = decode_utf8(typed);
  std::vector<PromptTag> tags(target.size(), PromptTag::remaining);
  for (std::size_t i = 0; i < target.size(); ++i) {
    if (i < text.size()) {
      tags[i] = text[i] == target[i] ? PromptTag::correct : PromptTag::current;
    } else if (i == text.size()) {
      tags[i] = PromptTag::current;
    }
  }
  view_->show_prompt(state_.target_text, tags);
}

void AppController::mark_input_box(const std::string& typed) {
  if (!view_) return;
  mark_input_box(typed, view_->input_text());
}

// Only positions inside both texts are marked. They go where the typed characters are in
// the box, past its leading white space (a Return after the last sentence, a blank), so
// nothing the typed text leaves out can push the marks off the typed characters.
void AppController::mark_input_box(const std::string& typed, const std::string& box) {
  const std::u32string& target = prompt_keys().characters;
  const std::u32string text = decode_utf8(typed);
  std::vector<InputTag> marks(std::min(target.size(), text.size()));
  for (std::size_t i = 0; i < marks.size(); ++i)
    marks[i] = text[i] == target[i] ? InputTag::correct : InputTag::incorrect;
  view_->mark_input(text_length(box) - text_length(lstrip(box)), marks);
}

void AppController::update_keyboard_highlight(const std::string& typed) {
  if (!view_) return;
  update_keyboard_highlight(typed, view_->input_text());
}

// The way to the target character at the typed length, also after a wrong character.
// A character the layout cannot type lights nothing and is named in the guide panel;
// otherwise the panel names the finger of the next key when finger colours are on. A closed
// box (the baseline's closing screen) has nothing to type, so nothing is lit.
void AppController::update_keyboard_highlight(const std::string& typed, const std::string& box) {
  static const KeyPath nothing;
  static const std::string no_hint;
  const KeyPath* path = &nothing;
  const std::string* hint = &no_hint;
  std::size_t length = text_length(typed);
  // The typed text drops the box's trailing blanks, but a blank just typed is behind the
  // typist: the way goes on to the character after it. A box ending in a printable ASCII
  // character has no trailing blank, so it needs no closer look.
  const char32_t last = box.empty() ? U'x' : char32_t{static_cast<unsigned char>(box.back())};
  if (last >= 0x80 || is_space(last)) {
    const std::string after_leading = lstrip(box);
    if (after_leading.size() > typed.size() && starts_with(after_leading, typed) &&
        strip(after_leading) == typed)
      length = text_length(after_leading);
  }
  if (typing_open_) {
    const PromptKeys& keys = prompt_keys();
    if (length < keys.length) {
      hint = &keys.hints[length];
      if (keys.paths[length]) path = keys.paths[length];
    }
  }
  view_->light_key(*path);
  if (layout_notice_showing_) {
    view_->set_key_hint(LAYOUT_MISMATCH_NOTICE);
  } else {
    view_->set_key_hint(*hint);
  }
}

const AppController::PromptKeys& AppController::prompt_keys() {
  PromptKeys& keys = prompt_keys_;
  if (keys.built && keys.target == state_.target_text &&
      keys.layout_version == keyboard_layout_version_ &&
      keys.finger_colours == state_.show_finger_colours)
    return keys;
  keys.target = state_.target_text;
  keys.layout_version = keyboard_layout_version_;
  keys.finger_colours = state_.show_finger_colours;
  keys.built = true;
  keys.characters = decode_utf8(keys.target);
  keys.length = text_length(keys.target);
  keys.paths.assign(keys.length, nullptr);
  keys.hints.assign(keys.length, std::string());
  for (std::size_t i = 0; i < keys.length; ++i) {
    const std::string next = i < keys.characters.size() ? encode_utf8(keys.characters[i]) : "";
    const KeyPath* path = keyboard_layout_.path_for(next);
    if (!path) {
      keys.hints[i] = "Not on your keyboard layout: " + next;
    } else if (const LayoutKey* key = keyboard_layout_.key(path->front().key);
               key && keys.finger_colours) {
      keys.hints[i] = "Next key: " + std::string(finger_name(finger_for(key->position)));
    }
    keys.paths[i] = path;
  }
  return keys;
}

void AppController::pulse_correct() {
  if (view_ && state_.visual_feedback_enabled)
    view_->flash_prompt_tag(PromptTag::correct, kPulseGreen, kSuccessGreen, 100);
}

void AppController::pulse_incorrect() {
  if (view_ && state_.visual_feedback_enabled)
    view_->flash_prompt_tag(PromptTag::current, kMarkWrong, kAmber, 120);
}

void AppController::update_live_wpm(const std::string& typed) {
  if (typed.empty()) {
    capture_.reset_typing_start();
    if (!state_.session_complete_display_active) update_coach_panel({.wpm = "--"});
    return;
  }
  const double now = clock.now();
  capture_.start_typing_at(now);
  show_live_speed(typed, now);
}

void AppController::update_live_wpm_display() {
  const std::string typed = typed_text();
  if (state_.session_complete_display_active && state_.last_completed_wpm_display) {
    update_coach_panel({.wpm = *state_.last_completed_wpm_display});
  } else if (!typed.empty() && capture_.typing_start_time()) {
    show_live_speed(typed, clock.now());
  } else if (!state_.session_complete_display_active) {
    update_coach_panel({.wpm = "--"});
  }
}

// Characters in the box over the minutes since the sentence's first press; nothing is
// shown while no time has passed.
void AppController::show_live_speed(const std::string& typed, double now) {
  const double minutes = (now - *capture_.typing_start_time()) / 60.0;
  if (minutes <= 0) return;
  const double wpm = static_cast<double>(text_length(typed)) / 5.0 / minutes;
  update_coach_panel({.wpm = speed_text(wpm)});
}

void AppController::show_final_speed(const std::string& wpm_text) {
  state_.last_completed_wpm_display = wpm_text;
  state_.session_complete_display_active = true;
  if (view_) view_->set_wpm_title("Final WPM");
  update_coach_panel({.wpm = wpm_text});
  announce_completion(wpm_text);
}

void AppController::end_final_speed_display() {
  state_.session_complete_display_active = false;
  state_.last_completed_wpm_display.reset();
  capture_.reset_typing_start();
  if (view_) view_->set_wpm_title("Live WPM");
}

}  // namespace ks
