// Loading and saving the settings, and the display options that only the settings touch.
#include <ostream>
#include <utility>

#include "flow/controller/app_controller.hpp"
#include "records/settings_file.hpp"
#include "records/settings_options.hpp"
#include "records/summary_profile.hpp"

namespace ks {

void AppController::load_settings() {
  const auto loaded = load_settings_file(state_.file(state_.settings_file), clock.now(), console_);
  // Assigns only the Settings base, so run-time fields such as data_folder, target_text and the
  // file names stay as they are.
  static_cast<Settings&>(state_) = loaded.settings;
  if (loaded.moved_aside_to) {
    start_notices_.push_back({"Settings were reset",
                              "KeyStave could not read its settings file (settings.json), so it "
                              "started with default settings.\n\nThe old file was kept as " +
                                  loaded.moved_aside_to->filename().string() + "."});
  } else if (loaded.unreadable) {
    // From here on save_settings writes nothing, which leaves the unreadable file untouched for
    // the rest of the run.
    settings_unwritable_ = true;
    start_notices_.push_back(
        {"Settings not loaded",
         "KeyStave could not open its settings file:\n" + *loaded.unreadable +
             "\n\nIt runs with default settings and leaves that file as it is; "
             "changes made now are not saved."});
  }
  // Default settings leave the window at its current size; only a size read from the file resizes
  // it.
  if (!loaded.read_from_file) return;
  const auto size_text = window_size_for_choice(state_.selected_window_size);
  // An unknown size choice becomes "", which parses to no size, so the window stays as it is.
  if (const auto size = parse_size_text(size_text.value_or(""))) {
    window_.resize_window(size->width, size->height);
  }
}

void AppController::show_start_notices() {
  // The queue is emptied before any box is shown, so each notice appears once and a second call
  // shows nothing.
  const auto notices = std::exchange(start_notices_, {});
  for (const auto& [title, text] : notices) window_.show_info(title, text);
}

void AppController::save_settings() {
  // Skipped silently when unwritable; otherwise a FileError goes on to the caller.
  if (settings_unwritable_) return;
  save_settings_file(state_.file(state_.settings_file), state_);
}

void AppController::save_settings_keeping_changes() {
  try {
    // The error is logged and swallowed, so the in-memory change stays in effect for the run.
    save_settings();
  } catch (const FileError& e) {
    console_ << "Could not save settings: " << e.what() << std::endl;
  }
}

void AppController::toggle_sound_from_coach() {
  state_.sound_enabled = !state_.sound_enabled;
  if (view_) view_->set_sound_button_text(state_.sound_enabled ? "Sound: On" : "Sound: Off");
  // The coach panel confirms the new state before the save, which may still throw.
  update_coach_panel(
      {.status = state_.sound_enabled ? "Sound feedback is on." : "Sound feedback is off."});
  save_settings();
}

void AppController::set_window_size(const std::string& label, const std::string& size_text) {
  state_.window_size_label = label;
  // A size text that does not parse still stores the label and saves it, but leaves the window
  // unresized.
  if (const auto size = parse_size_text(size_text)) {
    window_.resize_window(size->width, size->height);
  }
  save_settings();
}

void AppController::select_window_size(const std::string& choice) {
  // Only kept as the pending choice until apply_window_size takes it up.
  state_.selected_window_size = choice;
}

void AppController::select_ui_scale(const std::string& choice) {
  // Pending until apply_ui_scale copies it into the applied label.
  state_.selected_ui_scale = choice;
}

void AppController::record_successful_submission(const std::string& user,
                                                 const std::string& submission_id) {
  // The save is passed in as a callback, so the function that records the submission decides when
  // to write.
  mark_successful_submission_for_current_user(state_.profile_stats, user, submission_id, clock,
                                              [this] { save_settings(); });
}

}  // namespace ks
