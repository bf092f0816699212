// The display options of the Options screen: UI scale, theme, typing marks, lesson font
// and spoken feedback. Each is saved and applied at once.
#include <algorithm>

#include "flow/controller/app_controller.hpp"
#include "records/settings_options.hpp"

namespace ks {
namespace {

// Linear search over a fixed list of option strings; comparing each const char* with the
// std::string compares their contents, so an unknown choice gives false and the caller ignores it.
template <std::size_t N>
bool is_choice(const std::array<const char*, N>& choices, const std::string& choice) {
  return std::find(choices.begin(), choices.end(), choice) != choices.end();
}

}  // namespace

void AppController::apply_ui_scale() {
  // Applies the pending choice that select_ui_scale stored. This save goes through save_settings,
  // so a FileError reaches the caller instead of being logged here.
  state_.ui_scale_label = state_.selected_ui_scale;
  save_settings();
  display_options_changed();
}

void AppController::choose_theme(const std::string& choice) {
  if (!is_choice(UI_THEME_OPTIONS, choice)) return;
  state_.ui_theme = choice;
  // A failed write is only logged to the console; the new theme stays in effect for this run.
  save_settings_keeping_changes();
  display_options_changed();
}

void AppController::choose_typing_marks(const std::string& choice) {
  if (!is_choice(TYPING_MARKS_OPTIONS, choice)) return;
  state_.typing_marks = choice;
  save_settings_keeping_changes();
  display_options_changed();
}

void AppController::choose_lesson_font(const std::string& choice) {
  if (!is_choice(LESSON_FONT_OPTIONS, choice)) return;
  state_.lesson_font = choice;
  save_settings_keeping_changes();
  display_options_changed();
}

// Spoken feedback changes nothing on screen, so no redraw follows; the choice is read again at
// each announcement.
void AppController::choose_spoken_feedback(const std::string& choice) {
  if (!is_choice(SPOKEN_FEEDBACK_OPTIONS, choice)) return;
  state_.spoken_feedback = choice;
  save_settings_keeping_changes();
}

DisplayOptions AppController::display_options() const {
  // Resolved from the applied scale label, not from the pending selection.
  return resolve_display_options(state_.ui_scale_label, state_.ui_theme, state_.typing_marks,
                                 state_.lesson_font, state_.spoken_feedback, assistive_technology_);
}

void AppController::display_options_changed() {
  window_.apply_display_options();
  // A rebuilt lesson screen shows the marks of what is typed so far again.
  if (!view_) return;
  // Read once so that the prompt colours, box marks and lit key are all drawn from the same text.
  const std::string typed = typed_text();
  update_prompt_colors(typed);
  mark_input_box(typed);
  update_keyboard_highlight(typed);
}

void AppController::announce_typing(const std::string& box) {
  if (!view_) return;
  // Worked out from both the stored choice and the assistive technology at every announcement, so
  // a change to either counts from the next key.
  const SpokenFeedback spoken =
      resolve_spoken_feedback(state_.spoken_feedback, assistive_technology_);
  if (spoken == SpokenFeedback::off) return;
  const std::string text = typing_announcement(spoken, state_.target_text, box);
  // An empty announcement is not sent to the view.
  if (!text.empty()) view_->announce(text);
}

void AppController::announce_completion(const std::string& wpm_text) {
  if (!view_) return;
  const std::string text = completion_announcement(
      resolve_spoken_feedback(state_.spoken_feedback, assistive_technology_), wpm_text);
  if (!text.empty()) view_->announce(text);
}

}  // namespace ks
