/*
 * Turns the settings file's JSON object into a Settings value and back. settings_from_json starts
 * from the struct's defaults and overwrites only the fields whose keys are present, group by
 * group, through small loaders that each decide what a wrong-typed or unlisted value becomes.
 * settings_to_json writes every field back in one fixed order. An absent key keeps the default,
 * while a present but unusable value mostly gets a fixed fallback rather than keeping the default
 * or the earlier value.
 */
#include "records/settings.hpp"

#include <algorithm>
#include <climits>

#include "records/settings_options.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

// Flags that the file may hold in any type act by their truth value.
bool truthy(const Json& v) {
  // Every JSON kind has a truth value: zero numbers, empty strings and empty arrays or objects are
  // false, and null falls through to false. For example 0.0 is false, while "no" is true because
  // it is not empty.
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number_integer()) return v.get<long long>() != 0;
  if (v.is_number_unsigned()) return v.get<unsigned long long>() != 0;
  if (v.is_number_float()) return v.get<double>() != 0.0;
  if (v.is_string()) return !v.get_ref<const std::string&>().empty();
  if (v.is_array() || v.is_object()) return !v.empty();
  return false;
}

// Points into `stored` and is valid only while it lives; null only when the key is missing, so
// callers can tell an absent key from one stored as null.
const Json* find(const Json& stored, const char* key) {
  auto it = stored.find(key);
  return it == stored.end() ? nullptr : &*it;
}

// An unsigned value above LLONG_MAX gives nullopt instead of wrapping to a negative number; floats
// and all other kinds give nullopt too, so 3.0 is not taken as 3.
std::optional<long long> as_integer(const Json& v) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<unsigned long long>();
    if (u > static_cast<unsigned long long>(LLONG_MAX)) return std::nullopt;
    return static_cast<long long>(u);
  }
  if (v.is_number_integer()) return v.get<long long>();
  return std::nullopt;
}

// A present key of any type overwrites the default with its truth value, so a stored null turns a
// flag whose default is true to false.
void load_flag(const Json& stored, const char* key, bool& field) {
  if (const Json* v = find(stored, key)) field = truthy(*v);
}

// A value that is not a string is ignored, like an absent key, unlike load_choice, which falls
// back.
void load_text(const Json& stored, const char* key, std::string& field) {
  const Json* v = find(stored, key);
  if (v && v->is_string()) field = v->get<std::string>();
}

// The comparison with `choices` is exact and case-sensitive. A present value that is not a listed
// string sets `fallback`, not the default: "high contrast" in lower case gives "Standard" for
// ui_theme.
template <std::size_t N>
void load_choice(const Json& stored, const char* key, const std::array<const char*, N>& choices,
                 std::string& field, const char* fallback) {
  const Json* v = find(stored, key);
  if (!v) return;
  const bool valid = v->is_string() && std::find(choices.begin(), choices.end(),
                                                 v->get<std::string>()) != choices.end();
  field = valid ? v->get<std::string>() : fallback;
}

void load_result_card_keys(const Json& stored, Settings& s) {
  if (const Json* v = find(stored, "result_cards_enabled")) {
    // Only a real boolean can turn result cards off; any other type, even 0 or "false", gives
    // true, unlike load_flag.
    s.result_cards_enabled = v->is_boolean() ? v->get<bool>() : true;
  }
  if (const Json* v = find(stored, "result_cards_skip_until_session")) {
    // Non-integers and unsigned values beyond long long both become 0.
    s.result_cards_skip_until_session = as_integer(*v).value_or(0);
  }
  if (const Json* v = find(stored, "result_card_frequency")) {
    // Clamped to at least 1, so 0, -5 or a string all give 1.
    s.result_card_frequency = std::max(as_integer(*v).value_or(1), 1LL);
  }
  if (const Json* v = find(stored, "result_card_geometry")) {
    // Only a string containing "x" is kept, with its numbers not checked here; anything else,
    // including the null that settings_to_json writes for no geometry, clears it.
    const bool keep = v->is_string() && contains(v->get<std::string>(), "x");
    s.result_card_geometry = keep ? std::optional(v->get<std::string>()) : std::nullopt;
  }
}

void load_profile_keys(const Json& stored, Settings& s) {
  load_text(stored, "current_user", s.current_user);
  // A present array replaces the whole list and drops non-string entries; any other type leaves
  // the list as it is.
  if (const Json* v = find(stored, "user_profiles"); v && v->is_array()) {
    s.user_profiles.clear();
    for (const auto& name : *v) {
      if (name.is_string()) s.user_profiles.push_back(name.get<std::string>());
    }
  }
  // Runs whether or not the file had a list, so "Guest" is never missing and goes first when
  // added: ["Work"] becomes ["Guest", "Work"].
  if (std::find(s.user_profiles.begin(), s.user_profiles.end(), "Guest") == s.user_profiles.end()) {
    s.user_profiles.insert(s.user_profiles.begin(), "Guest");
  }
  // A value that is not an object is ignored, so the empty default object stays.
  if (const Json* v = find(stored, "profile_baselines"); v && v->is_object()) {
    s.profile_baselines = *v;
  }
  if (const Json* v = find(stored, "profile_stats"); v && v->is_object()) s.profile_stats = *v;
}

void load_plan_keys(const Json& stored, Settings& s) {
  load_choice(stored, "practice_focus", PRACTICE_FOCUS_OPTIONS, s.practice_focus, "Build Comfort");
  if (const Json* v = find(stored, "current_plan_stage")) {
    // A blank or whitespace-only stage, as judged by strip, resets to "Warm Up", as does any
    // non-string.
    const bool keep = v->is_string() && !strip(v->get<std::string>()).empty();
    s.current_plan_stage = keep ? v->get<std::string>() : "Warm Up";
  }
}

void load_display_keys(const Json& stored, Settings& s) {
  load_text(stored, "window_size_label", s.window_size_label);
  if (const Json* v = find(stored, "selected_window_size")) {
    // Valid only when it is exactly one of the choice texts in WINDOW_SIZE_OPTIONS; a bare size
    // such as "1200x750" is not.
    const bool valid = v->is_string() && window_size_for_choice(v->get<std::string>());
    s.selected_window_size = valid ? v->get<std::string>() : "Standard - 1200 x 750";
  }
  load_text(stored, "ui_scale_label", s.ui_scale_label);
  load_choice(stored, "selected_ui_scale", UI_SCALE_OPTIONS, s.selected_ui_scale, "Standard");
}

}  // namespace

// Rewritten at every counted key, so the members are appended in order without a search.
Json settings_to_json(const Settings& s) {
  // The 26 matches the number of add calls below. An absent geometry is written as null, which
  // loading turns back into no geometry.
  return JsonMembers(26)
      .add("sound_enabled", s.sound_enabled)
      .add("visual_feedback_enabled", s.visual_feedback_enabled)
      .add("result_cards_enabled", s.result_cards_enabled)
      .add("result_cards_skip_until_session", s.result_cards_skip_until_session)
      .add("result_card_frequency", s.result_card_frequency)
      .add("result_card_geometry", s.result_card_geometry ? Json(*s.result_card_geometry) : Json())
      .add("window_size_label", s.window_size_label)
      .add("selected_window_size", s.selected_window_size)
      .add("ui_scale_label", s.ui_scale_label)
      .add("selected_ui_scale", s.selected_ui_scale)
      .add("current_user", s.current_user)
      .add("user_profiles", s.user_profiles)
      .add("profile_baselines", s.profile_baselines)
      .add("profile_stats", s.profile_stats)
      .add("beta_intro_seen", s.beta_intro_seen)
      .add("start_here_prompt_seen", s.start_here_prompt_seen)
      .add("feedback_hint_seen", s.feedback_hint_seen)
      .add("gapp_version", s.gapp_version)
      .add("practice_focus", s.practice_focus)
      .add("current_plan_stage", s.current_plan_stage)
      .add("keyboard_layout", s.keyboard_layout)
      .add("show_finger_colours", s.show_finger_colours)
      .add("ui_theme", s.ui_theme)
      .add("typing_marks", s.typing_marks)
      .add("lesson_font", s.lesson_font)
      .add("spoken_feedback", s.spoken_feedback)
      .take();
}

Settings settings_from_json(const Json& stored) {
  Settings s;
  // An array, string, number or null yields the defaults untouched.
  if (!stored.is_object()) return s;
  load_flag(stored, "sound_enabled", s.sound_enabled);
  load_flag(stored, "visual_feedback_enabled", s.visual_feedback_enabled);
  load_result_card_keys(stored, s);
  load_profile_keys(stored, s);
  load_flag(stored, "beta_intro_seen", s.beta_intro_seen);
  load_flag(stored, "start_here_prompt_seen", s.start_here_prompt_seen);
  load_flag(stored, "feedback_hint_seen", s.feedback_hint_seen);
  load_plan_keys(stored, s);
  load_display_keys(stored, s);
  load_text(stored, "keyboard_layout", s.keyboard_layout);
  load_flag(stored, "show_finger_colours", s.show_finger_colours);
  load_choice(stored, "ui_theme", UI_THEME_OPTIONS, s.ui_theme, "Standard");
  // For typing_marks and spoken_feedback the fallback is "", the "not chosen" value, so an
  // unlisted text leaves the choice to the theme and screen reader.
  load_choice(stored, "typing_marks", TYPING_MARKS_OPTIONS, s.typing_marks, "");
  load_choice(stored, "lesson_font", LESSON_FONT_OPTIONS, s.lesson_font, "Standard");
  load_choice(stored, "spoken_feedback", SPOKEN_FEEDBACK_OPTIONS, s.spoken_feedback, "");
  return s;
}

}  // namespace ks
