// Loading and saving the settings, and the display options that only the settings touch.
#include <iostream>

#include "flow/app_controller.hpp"
#include "records/settings_file.hpp"
#include "records/settings_options.hpp"

namespace ks {

void AppController::load_settings() {
  // Only the Settings base of the state is overwritten; the rest of AppState keeps its values.
  const auto loaded = load_settings_file(state.file(state.settings_file), clock.now());
  static_cast<Settings&>(state) = loaded.settings;
  // The window is resized only when settings came from the file. An unknown size choice or
  // unparsable text leaves it as it is.
  if (!loaded.read_from_file) return;
  const auto size_text = window_size_for_choice(state.selected_window_size);
  if (const auto size = parse_size_text(size_text.value_or(""))) {
    window_.resize_window(size->width, size->height);
  }
}

void AppController::save_settings() { save_settings_file(state.file(state.settings_file), state); }

void AppController::save_settings_keeping_changes() {
  try {
    save_settings();
  } catch (const FileError& e) {
    std::cout << "Could not save settings: " << e.what() << std::endl;
  }
}

void AppController::toggle_sound_from_coach() {
  state.sound_enabled = !state.sound_enabled;
  if (view_) view_->set_sound_button_text(state.sound_enabled ? "Sound: On" : "Sound: Off");
  update_coach_panel(
      {.status = state.sound_enabled ? "Sound feedback is on." : "Sound feedback is off."});
  // Unlike save_settings_keeping_changes, a FileError here reaches the caller after the state and
  // button are already changed.
  save_settings();
}

void AppController::set_window_size(const std::string& label, const std::string& size_text) {
  state.window_size_label = label;
  if (const auto size = parse_size_text(size_text)) {
    window_.resize_window(size->width, size->height);
  }
  save_settings();
}

}  // namespace ks
