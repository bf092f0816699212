#pragma once
// The twenty-six persistent settings of settings.json with their defaults, and the
// conversion to and from the file's JSON object with the load-time corrections.
#include <optional>
#include <string>
#include <vector>

#include "support/json.hpp"

namespace ks {

inline constexpr const char* SETTINGS_FILE = "settings.json";
inline constexpr const char* GAPP_VERSION = "gapp_v0";

// Field names are the file's keys; the initialisers are the values used when a key is absent.
struct Settings {
  bool sound_enabled = false;
  bool visual_feedback_enabled = true;
  bool result_cards_enabled = true;
  long long result_cards_skip_until_session = 0;
  long long result_card_frequency = 1;
  std::optional<std::string> result_card_geometry;
  std::string window_size_label = "Standard";
  std::string selected_window_size = "Standard - 1200 x 750";
  std::string ui_scale_label = "Standard";
  std::string selected_ui_scale = "Standard";
  std::string current_user = "Guest";
  std::vector<std::string> user_profiles{"Guest"};
  Json profile_baselines = Json::object();  // profile name -> profile baseline record
  Json profile_stats = Json::object();      // profile name -> profile stats record
  bool beta_intro_seen = false;
  bool start_here_prompt_seen = false;
  bool feedback_hint_seen = false;
  std::string gapp_version = GAPP_VERSION;
  std::string practice_focus = "Build Comfort";
  std::string current_plan_stage = "Warm Up";
  // Appended later, so older files simply lack them. "" follows the system's layout;
  // otherwise an XKB layout name such as "fr" or "de(neo)".
  std::string keyboard_layout;
  bool show_finger_colours = false;
  // Display options, appended after the keyboard keys. "" in typing_marks and
  // spoken_feedback means "not chosen": the theme and an active screen reader decide.
  std::string ui_theme = "Standard";
  std::string typing_marks;
  std::string lesson_font = "Standard";
  std::string spoken_feedback;
};

// The file object: all twenty-six keys in file order.
Json settings_to_json(const Settings& settings);

// Applies a stored object over the defaults with the per-key corrections, in the
// load order (keys 1-6, 11-17, 19-20, 7-10, 21-26); gapp_version is never read back.
Settings settings_from_json(const Json& stored);

}  // namespace ks
