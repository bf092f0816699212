#pragma once
// The application's run-time state under the names the rest of the system uses.
// The persistent settings are the Settings base, so state.sound_enabled reads directly
// and saving writes exactly the settings part. Widget-valued fields (current_user_badges,
// tooltip_window, tooltip_after_id, wizard_bg_image, start_adaptive_button) live in the
// ui layer's TypingApp, beside the widgets they point to.
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/constants.hpp"
#include "core/keystroke_capture.hpp"
#include "core/typing_statistics.hpp"
#include "flow/controller/baseline_record.hpp"
#include "records/debug_log.hpp"
#include "records/last_known_state.hpp"
#include "records/settings.hpp"
#include "records/settings_options.hpp"
#include "support/json.hpp"

namespace ks {

// Which build runs: the developer build shows the developer screens and checks the
// lesson library at start-up. Chosen when the program is built, never changed later.
enum class DeveloperMode : bool { off, on };

struct AppState : Settings {
  AppState() = default;
  explicit AppState(DeveloperMode mode) : developer_mode(mode == DeveloperMode::on) {}

  std::filesystem::path data_folder;  // where every data file lives
  std::filesystem::path file(const std::string& name) const { return data_folder / name; }

  // Lesson progress; the capture of the sentence's keys is the controller's SentenceCapture.
  std::string target_text;
  long long session_count = 0;
  std::string current_lesson_id;
  Json pending_lesson_decision_receipt;  // null until a choice is recorded
  bool lesson_completed_this_run = false;
  std::optional<std::string> last_quick_feedback;

  // Live display and coaching.
  bool session_complete_display_active = false;
  std::optional<std::string> last_completed_wpm_display;

  // Settings, profiles and plan (the stored ones are in Settings).
  static constexpr const auto& window_size_options = WINDOW_SIZE_OPTIONS;
  static constexpr const auto& ui_scale_options = UI_SCALE_OPTIONS;
  static constexpr const auto& practice_focus_options = PRACTICE_FOCUS_OPTIONS;
  const bool developer_mode = false;
  bool today_summary_hint_seen_this_run = false;
  Json today_route = Json::array();

  // Screens, wizard and baseline.
  std::string settings_file = SETTINGS_FILE;
  std::string feedback_log_file = "feedback_log.json";
  std::string debug_log_file = DEBUG_LOG_FILE;
  std::string last_state_file = LAST_STATE_FILE;
  std::string wizard_background_path;
  int wizard_step = 0;
  std::string user_name;
  bool baseline_active = false;
  int baseline_step = 0;
  std::vector<std::string> baseline_prompts;
  std::vector<BaselinePromptStats> current_baseline_stats;
};

}  // namespace ks
