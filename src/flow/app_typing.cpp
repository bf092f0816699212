// Keystroke capture: timing each key of the lesson input box, the keystroke, digraph and
// error logs, the live feedback trigger and the end of the sentence.
#include <ostream>

#include "core/keystroke_capture.hpp"
#include "flow/app_controller.hpp"
#include "records/profile_counters.hpp"
#include "records/settings_file.hpp"
#include "support/files.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

std::string seconds_text(double seconds) { return format_float(round_half_even(seconds, 4)); }

bool is_correct_letter(const KeystrokeEntry& entry) {
  return entry.event_type == "CHARACTER" && entry.is_correct;
}

}  // namespace

bool AppController::accepts_typing() const {
  return view_ && view_->input_has_focus() && view_->lesson_screen_shown();
}

// Both handlers read the clock first: what they write (the key counter's settings file,
// the last-known state) takes disk time that is not the key's.
void AppController::key_pressed(const KeyInput& key) {
  const double press_time = clock.now();
  if (!accepts_typing()) return;
  if (state.session_complete_display_active) end_final_speed_display();
  const bool backspace = key.name == "BackSpace";
  if (!is_uncounted_modifier(key.name)) record_key_press_for_current_user();
  if (backspace) {
    record_backspace_for_current_user();
    update_prompt_colors(typed_text());
    state.press_times[key.code] = PressRecord{press_time, std::nullopt};
    return;
  }
  if (key.character.empty()) return;
  if (!state.current_typing_start_time) state.current_typing_start_time = press_time;
  std::optional<double> flight_time;
  if (state.last_release_time) {
    flight_time = press_time - *state.last_release_time;
    console_ << "FLIGHT: " << key.character << " " << seconds_text(*flight_time) << "\n";
  }
  state.press_times[key.code] = PressRecord{press_time, flight_time};
}

// A release pairs with the one press of its key that the box saw. A release without one
// (the key went down in another widget, on a button that led here, or before a reset)
// typed nothing into this sentence, so it times nothing: no entry, no correction, no
// last release for the next key's flight.
void AppController::check_text(const KeyInput& key) {
  const double release_time = clock.now();
  if (!accepts_typing()) return;
  const bool backspace = key.name == "BackSpace";
  if (!backspace && key.character.empty()) return;
  const auto found = state.press_times.find(key.code);
  if (found == state.press_times.end()) return;
  const PressRecord press = found->second;
  state.press_times.erase(found);
  if (backspace) return check_backspace_release(release_time);
  const std::string typed = typed_text();
  const auto index = static_cast<long long>(text_length(typed)) - 1;
  update_last_known_state("key_release_character");
  update_prompt_colors(typed);
  update_keyboard_highlight(typed);
  update_live_wpm(typed);
  const bool correct = starts_with(state.target_text, typed);
  if (!correct && !state.active_error) {
    state.error_events.push_back(build_error_event(typed, state.target_text, release_time));
    state.active_error = state.error_events.size() - 1;
  }
  if (correct) {
    pulse_correct();
    if (state.sound_enabled) tones_->play_tone({800, 25});
  } else {
    pulse_incorrect();
    if (state.sound_enabled) tones_->play_tone({300, 50});
  }
  mark_input_box(typed);
  log_timed_character(key, press, index, release_time, correct);
  state.last_release_time = release_time;
  announce_typing();
  offer_live_feedback();
  check_completion(typed);
}

void AppController::check_backspace_release(double release_time) {
  const std::string typed = typed_text();
  update_last_known_state("key_release_backspace");
  update_prompt_colors(typed);
  update_keyboard_highlight(typed);
  auto& log = state.keystroke_log;
  if (!log.empty() && log.back().event_type == "CHARACTER") {
    const double latency = release_time - log.back().release_time;
    state.error_latencies.push_back(latency);
    console_ << "ERROR DETECTION LATENCY: " << seconds_text(latency) << "\n";
  }
  log.push_back(
      build_correction_entry(static_cast<long long>(text_length(typed)) + 1, release_time));
  console_ << "BACKSPACE logged\n";
  if (!state.active_error) return;
  ErrorEvent& error = state.error_events[*state.active_error];
  ++error.backspaces_used;
  if (!starts_with(state.target_text, typed)) return;
  error.resolved = true;
  error.resolved_time = release_time;
  error.correction_latency = release_time - error.start_time;
  state.active_error.reset();
}

void AppController::log_timed_character(const KeyInput& key, const PressRecord& press,
                                        long long index, double release_time, bool correct) {
  console_ << "DWELL: " << key.character << " " << seconds_text(release_time - press.press_time)
           << "\n";
  state.keystroke_log.push_back(build_character_entry({.index = index,
                                                       .key = key.character,
                                                       .press_time = press.press_time,
                                                       .release_time = release_time,
                                                       .flight_time = press.flight_time,
                                                       .is_correct = correct}));
  add_letter_run_entries();
}

// Pairs and triples only inside runs of correctly typed letters.
void AppController::add_letter_run_entries() {
  const auto& log = state.keystroke_log;
  const std::size_t n = log.size();
  if (n >= 2 && is_correct_letter(log[n - 1]) && is_correct_letter(log[n - 2])) {
    state.digraph_log.push_back(
        build_digraph_entry(log[n - 2], log[n - 1], log[n - 2].key + log[n - 1].key));
  }
  if (n >= 3 && is_correct_letter(log[n - 1]) && is_correct_letter(log[n - 2]) &&
      is_correct_letter(log[n - 3])) {
    state.digraph_log.push_back(build_digraph_entry(
        log[n - 3], log[n - 1], log[n - 3].key + log[n - 2].key + log[n - 1].key));
  }
}

// Asks for a remark at most every 0.75 s outside a baseline check; the gate restarts
// only when a remark was built, shown or not.
void AppController::offer_live_feedback() {
  if (state.baseline_active) return;
  const double now = clock.now();
  if (!(now - state.last_feedback_time > 0.75)) return;
  const auto event = coach_->build_live_feedback_event();
  if (!event) return;
  if (coach_->should_show_live_feedback_event(*event)) {
    view_->set_status(event->text, event->color);
    update_coach_panel({.status = event->panel_status.value_or(event->text)});
    coach_->log_coaching_message_shown(event->text, "live_feedback_timer",
                                       "mid_lesson_" + event->category);
  }
  state.last_feedback_time = now;
}

// Length alone decides: a wrong sentence of full length completes too.
void AppController::check_completion(const std::string& typed) {
  const std::size_t typed_length = text_length(typed);
  const std::size_t target_length = text_length(state.target_text);
  if (typed_length < target_length) return;
  write_debug_event("completion_threshold_reached", {{"typed_length", typed_length},
                                                     {"target_length", target_length},
                                                     {"exact_match", typed == state.target_text}});
  update_last_known_state("completion_threshold_reached");
  handle_session_complete();
}

}  // namespace ks
