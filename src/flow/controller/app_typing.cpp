// Keystroke capture: timing each key of the lesson input box, the keystroke, digraph and
// error logs, the live feedback trigger and the end of the sentence.
#include <ostream>

#include "core/keystroke_capture.hpp"
#include "flow/controller/app_controller.hpp"
#include "records/profile_counters.hpp"
#include "records/settings_file.hpp"
#include "support/files.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

std::string seconds_text(double seconds) { return format_float(round_half_even(seconds, 4)); }

}  // namespace

void AppController::start_sentence(const std::string& target, bool keep_capture) {
  state_.target_text = target;
  state_.current_lesson_id = random.uuid4();
  if (!keep_capture) capture_.clear();
  last_feedback_time_ = 0;
  coach_->start_sentence();
}

bool AppController::accepts_typing() const {
  return view_ && view_->input_has_focus() && view_->lesson_screen_shown() && !held_completion_;
}

// Both handlers read the clock first: what they write (the key counter's settings file,
// the last-known state) takes disk time that is not the key's.
void AppController::key_pressed(const KeyInput& key) {
  const double press_time = clock.now();
  if (!accepts_typing()) return;
  if (state_.session_complete_display_active) end_final_speed_display();
  const bool backspace = key.name == "BackSpace";
  if (!is_uncounted_modifier(key.name)) record_key_press_for_current_user();
  if (backspace) {
    record_backspace_for_current_user();
    update_prompt_colors(typed_text());
    capture_.press_backspace(key.code, press_time);
    return;
  }
  if (key.character.empty()) return;
  if (const auto flight_time = capture_.press_character(key.code, press_time))
    console_ << "FLIGHT: " << key.character << " " << seconds_text(*flight_time) << "\n";
}

// The dead key's press and the base key's press never reach the box: the input method
// takes both and hands over the composed character. A commit of several characters (a
// word from an input method) is no key typed, so it times nothing.
void AppController::character_composed(const std::string& text) {
  const double press_time = clock.now();
  if (!accepts_typing()) return;
  if (text_length(text) != 1) return;
  if (state_.session_complete_display_active) end_final_speed_display();
  record_key_press_for_current_user();
  if (const auto flight_time = capture_.press_composed(text, press_time))
    console_ << "FLIGHT: " << text << " " << seconds_text(*flight_time) << "\n";
}

// A release pairs with the one press of its key that the box saw, or, failing that, with
// a composed character waiting for its base key's release. A release without either (the
// key went down in another widget, on a button that led here, or before a reset) typed
// nothing into this sentence, so it times nothing: no entry, no correction, no last
// release for the next key's flight.
void AppController::check_text(const KeyInput& key) {
  const double release_time = clock.now();
  if (!accepts_typing()) return;
  const bool backspace = key.name == "BackSpace";
  if (!backspace && key.character.empty()) return;
  std::optional<PressRecord> press = capture_.take_press(key.code);
  std::string character = key.character;
  if (!press && !backspace) {
    // The base key of a composed character: its press went to the input method, and
    // the character typed is the composed one, not the base key's own.
    if (auto composed = capture_.take_composed_press()) {
      press = composed->press;
      character = std::move(composed->character);
    }
  }
  if (!press) return;
  if (backspace) return check_backspace_release(release_time);
  const std::string box = view_->input_text();
  const std::string typed = strip(box);
  const auto index = static_cast<long long>(text_length(typed)) - 1;
  update_last_known_state("key_release_character", typed);
  update_prompt_colors(typed);
  update_keyboard_highlight(typed, box);
  update_live_wpm(typed);
  const bool correct = starts_with(state_.target_text, typed);
  if (!correct) capture_.open_error_if_none(typed, state_.target_text, release_time);
  if (correct) {
    pulse_correct();
    if (state_.sound_enabled) tones_->play_tone({800, 25});
  } else {
    pulse_incorrect();
    if (state_.sound_enabled) tones_->play_tone({300, 50});
  }
  mark_input_box(typed, box);
  console_ << "DWELL: " << character << " " << seconds_text(release_time - press->press_time)
           << "\n";
  capture_.log_character({.index = index,
                          .key = character,
                          .press_time = press->press_time,
                          .release_time = release_time,
                          .flight_time = press->flight_time,
                          .is_correct = correct});
  announce_typing(box);
  offer_live_feedback();
  check_completion(typed);
}

void AppController::check_backspace_release(double release_time) {
  const std::string box = view_->input_text();
  const std::string typed = strip(box);
  update_last_known_state("key_release_backspace", typed);
  update_prompt_colors(typed);
  update_keyboard_highlight(typed, box);
  if (const auto latency = capture_.log_backspace(typed, state_.target_text, release_time))
    console_ << "ERROR DETECTION LATENCY: " << seconds_text(*latency) << "\n";
  console_ << "BACKSPACE logged\n";
}

// Asks for a remark at most every 0.75 s outside a baseline check; the gate restarts
// only when a remark was built, shown or not.
void AppController::offer_live_feedback() {
  if (state_.baseline_active) return;
  const double now = clock.now();
  if (!(now - last_feedback_time_ > 0.75)) return;
  const auto event = coach_->build_live_feedback_event();
  if (!event) return;
  if (coach_->should_show_live_feedback_event(*event)) {
    view_->set_status(event->text, event->color);
    update_coach_panel({.status = event->panel_status.value_or(event->text)});
    coach_->log_coaching_message_shown(event->text, "live_feedback_timer",
                                       "mid_lesson_" + event->category);
  }
  last_feedback_time_ = now;
}

// Length alone decides: a wrong sentence of full length completes too.
void AppController::check_completion(const std::string& typed) {
  const std::size_t typed_length = text_length(typed);
  const std::size_t target_length = text_length(state_.target_text);
  if (typed_length < target_length) return;
  write_debug_event("completion_threshold_reached", {{"typed_length", typed_length},
                                                     {"target_length", target_length},
                                                     {"exact_match", typed == state_.target_text}});
  update_last_known_state("completion_threshold_reached");
  handle_session_complete();
}

}  // namespace ks
