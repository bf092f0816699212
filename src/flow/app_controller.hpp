#pragma once
// The application's logic without widgets: it owns the state, writes the local records
// and talks to the window and the lesson screen through ShellWindow and LessonView.
// Its operations keep the names the rest of the system knows them by.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/lesson_library.hpp"
#include "flow/app_state.hpp"
#include "flow/lesson_view.hpp"
#include "flow/shell_window.hpp"
#include "records/debug_log.hpp"
#include "support/clock.hpp"
#include "support/json.hpp"
#include "support/random.hpp"

namespace ks {

// Lines of the guide panel to replace; lines left empty stay as they are.
struct CoachPanelUpdate {
  std::optional<std::string> focus{};
  std::optional<std::string> status{};
  std::optional<std::string> wpm{};
  std::optional<std::string> pattern{};
  std::optional<std::string> errors{};
};

class AppController {
 public:
  // Creates the state with its defaults (settings not loaded yet).
  AppController(std::filesystem::path data_folder, Clock& clock, Random& random,
                ShellWindow& window);
  AppController(const AppController&) = delete;
  AppController& operator=(const AppController&) = delete;

  AppState state;
  LessonLibrary library;
  Clock& clock;
  Random& random;

  // Start-up, in the order the window's constructor calls them.
  void load_settings();
  void attach_lesson_view(LessonView& view);   // once the lesson screen exists
  const std::string& choose_first_sentence();  // sets target_text
  void record_app_started();

  // Debug log and last-known state.
  EventLog& event_log() { return debug_log_; }
  void write_debug_event(const std::string& event_type, const Json& details = Json::object());
  void update_last_known_state(const std::string& reason);
  std::vector<Json> load_debug_events() const;
  Json load_last_known_state() const;
  void handle_app_close();
  void log_ui_callback_exception(const std::string& exception_type,
                                 const std::string& exception_message,
                                 const std::string& traceback);

  // Settings and display options.
  void save_settings();  // throws FileError
  void toggle_sound_from_coach();
  void set_window_size(const std::string& label, const std::string& size_text);

  // Profiles and counters.
  void update_current_user(const std::string& name);
  void select_profile(const std::string& name);
  // Returns the text for the create-profile screen's status label.
  std::string create_profile_from_entry(const std::string& entry_text);
  void delete_current_profile();
  void perform_delete_current_profile(const std::string& name);
  long long count_sessions_for_profile(const std::string& name) const;
  void record_key_press_for_current_user();
  void record_backspace_for_current_user();
  void record_completed_characters_for_current_user(long long count);
  void record_quick_feedback_for_current_user(const std::string& feedback_type);
  // Prints the current profile's summary on the console when a profile is selected or
  // created; set by the summaries, which own that report.
  std::function<void()> print_current_profile_summary;

  // Lesson screen.
  LessonView* lesson_view() const { return view_; }
  // The input box's content without surrounding white space; "" before the screen exists.
  std::string typed_text() const;
  void update_coach_panel(const CoachPanelUpdate& update);

 private:
  ShellWindow& window_;
  LessonView* view_ = nullptr;
  DebugLog debug_log_;
};

}  // namespace ks
