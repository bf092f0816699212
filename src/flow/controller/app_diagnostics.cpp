// Debug events, the last-known state, the close handler and the callback-error hook.
#include <exception>
#include <ostream>

#include "flow/controller/app_controller.hpp"
#include "records/last_known_state.hpp"

namespace ks {
namespace {

// Reads the lesson screen; a screen that is missing or refuses the read gives "".
template <class Read>
std::string read_or_empty(LessonView* view, Read read) {
  if (!view) return "";
  try {
    return read(*view);
  } catch (const std::exception&) {
    return "";
  }
}

}  // namespace

void AppController::write_debug_event(const std::string& event_type, const Json& details) {
  debug_log_.write_debug_event(event_type, details);
}

void AppController::update_last_known_state(const std::string& reason) {
  update_last_known_state(reason,
                          read_or_empty(view_, [this](LessonView&) { return typed_text(); }));
}

void AppController::update_last_known_state(const std::string& reason, std::string typed) {
  LessonSnapshot snapshot;
  snapshot.target_text = state_.target_text;
  snapshot.typed_text = std::move(typed);
  snapshot.session_count = state_.session_count;
  snapshot.baseline_active = state_.baseline_active;
  snapshot.lesson_type = read_or_empty(view_, [](LessonView& v) { return v.lesson_type_text(); });
  snapshot.last_quick_feedback = state_.last_quick_feedback;
  snapshot.keystroke_count = capture_.keystroke_log().size();
  snapshot.error_event_count = capture_.error_events().size();
  write_last_known_state(state_.file(state_.last_state_file),
                         build_last_known_state(clock.now(), reason, state_.current_user, snapshot),
                         console_);
}

std::vector<Json> AppController::load_debug_events() const {
  return ks::load_debug_events(state_.file(state_.debug_log_file), console_);
}

Json AppController::load_last_known_state() const {
  return ks::load_last_known_state(state_.file(state_.last_state_file));
}

// A held sentence is saved before the window goes, waiting for the read-ahead if need be.
void AppController::handle_app_close() {
  try {
    settle_held_completion();
  } catch (const std::exception& e) {
    console_ << "Could not complete the last sentence: " << e.what() << std::endl;
  }
  try {
    write_debug_event("app_closed_normally");
    update_last_known_state("app_closed_normally");
  } catch (const std::exception& e) {
    console_ << "Could not record the close: " << e.what() << std::endl;
  }
  window_.destroy_window();
}

void AppController::log_ui_callback_exception(const std::string& exception_type,
                                              const std::string& exception_message,
                                              const std::string& traceback) {
  console_ << "\nKEYSTAVE INTERFACE ERROR\n"
           << std::string(24, '-') << "\n"
           << traceback << std::endl;
  write_debug_event("ui_callback_exception", Json{{"exception_type", exception_type},
                                                  {"exception_message", exception_message},
                                                  {"traceback", traceback}});
  update_last_known_state("ui_callback_exception");
  // A file that cannot be written (a full disk, a read-only folder) is no surprise to
  // report, and submitting would fail the same way: the box says which file and why.
  if (exception_type == "ks::FileError") {
    window_.show_error("KeyStave could not save",
                       "KeyStave could not write one of its files, so this change is not "
                       "saved:\n" +
                           exception_message +
                           "\n\nCheck that the disk has free space and that you may write to "
                           "the data folder, then try again.");
    return;
  }
  window_.show_error(
      "KeyStave encountered an error.",
      "KeyStave ran into an unexpected error.\n\nPlease submit test data if possible.");
}

}  // namespace ks
