// Switching, creating and deleting profiles, and the per-profile counters.
#include <ostream>

#include "flow/controller/app_controller.hpp"
#include "flow/texts/home_texts.hpp"
#include "records/profile_counters.hpp"
#include "records/profiles.hpp"
#include "records/settings_file.hpp"
#include "support/files.hpp"
#include "support/text.hpp"

namespace ks {

void AppController::update_current_user(const std::string& name) {
  settle_held_completion();  // the held sentence is the profile's it was typed under
  state_.current_user = name;
  const std::string badge = "Current User: " + name;
  window_.relabel_current_user_badges(badge);
  if (view_) view_->set_user_badge_text(badge);
  save_settings();
  sessions_.start_background_read(name, get_today_date_string(clock));
}

void AppController::select_profile(const std::string& name) {
  update_current_user(name);
  print_profile_summary_once_read();
  window_.show_user_profile_screen();
}

void AppController::print_profile_summary_once_read() {
  if (!print_current_profile_summary || summary_print_poll_) return;
  if (history_reading_text()) {
    summary_print_poll_ = timers_->start_timer(HISTORY_READ_POLL_MS, [this] {
      summary_print_poll_.reset();
      print_profile_summary_once_read();
    });
    return;
  }
  print_current_profile_summary();
}

std::string AppController::create_profile_from_entry(const std::string& entry_text) {
  const std::string name = strip(entry_text);
  if (name.empty()) return "Please enter a profile name.";
  const bool created = add_profile(state_, name);
  update_current_user(name);
  print_profile_summary_once_read();
  return name + (created ? " profile created and selected." : " profile selected.");
}

void AppController::delete_current_profile() {
  if (state_.current_user == GUEST_PROFILE) {
    window_.show_info("Cannot Delete Guest", "The Guest profile cannot be deleted.");
    return;
  }
  window_.show_delete_profile_confirmation_screen();
}

void AppController::perform_delete_current_profile(const std::string& name) {
  if (name == GUEST_PROFILE) {
    window_.show_info("Cannot Delete Guest", "The Guest Profile cannot be deleted.");
    return;
  }
  if (!window_.ask_yes_no("Final Delete Confirmation",
                          "Delete this profile?\n\n" + name + "\n\nThis cannot be undone yet.")) {
    return;
  }
  remove_profile(state_, name);
  update_current_user(GUEST_PROFILE);
  save_settings();
  window_.show_user_profile_screen();
  window_.show_info("Profile Deleted", "The profile '" + name +
                                           "' was deleted successfully.\n\n"
                                           "KeyStave has switched back to the Guest profile.");
}

long long AppController::count_sessions_for_profile(const std::string& name) {
  return ks::count_sessions_for_profile(sessions_, name, console_);
}

void AppController::record_key_press_for_current_user() {
  record_key_press(state_.profile_stats, state_.current_user);
  save_key_counters();
}

void AppController::record_backspace_for_current_user() {
  record_backspace(state_.profile_stats, state_.current_user);
  save_key_counters();
}

// The key counters live in the settings file, rewritten at every counted key. A failed
// write must not cost the keystroke (nor raise an error box per key): the counts stay
// in memory and go out with the next save that succeeds.
void AppController::save_key_counters() {
  if (settings_unwritable_) return;
  try {
    // Renamed into place without waiting for the disk, so the key's time stamps are
    // not held up (a crash still never leaves a torn file).
    save_settings_file(state_.file(state_.settings_file), state_, FileSync::skip);
  } catch (const FileError& e) {
    console_ << "Could not save settings: " << e.what() << "\n";
  }
}

void AppController::record_completed_characters_for_current_user(long long count) {
  record_completed_characters(state_.profile_stats, state_.current_user, count);
  save_settings_keeping_changes();
}

void AppController::record_quick_feedback_for_current_user(const std::string& feedback_type) {
  record_quick_feedback(state_.profile_stats, state_.current_user, feedback_type);
  save_settings();
}

}  // namespace ks
