/*
 * Assembles the current profile's summary map from the settings' per-profile stats and baseline
 * records, a session count and a feedback-event count, and renders or prints it. record_of,
 * counter and baseline_value return null or 0 instead of throwing on missing or mistyped data, so
 * a profile with no records still gets every key. format_profile_summary reads keys with at(), so
 * it needs a map from get_current_profile_summary. mark_successful_submission_for_current_user
 * edits the live stats map and then calls the save callback.
 */
#include "records/summary_profile.hpp"

#include <ostream>

#include "records/feedback_events.hpp"
#include "records/summary_performance.hpp"
#include "support/capitalize.hpp"
#include "support/numbers.hpp"
#include "support/pytext.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

// Returns a reference to a static null when the map or the profile's record is missing or is not a
// map.
const Json& record_of(const Json& map, const std::string& profile) {
  static const Json none;
  if (!map.is_object()) return none;
  const auto it = map.find(profile);
  return it != map.end() && it->is_object() ? *it : none;
}

// Returns a non-numeric or absent counter as the integer 0, so later arithmetic on it never meets
// a non-number.
Json counter(const Json& stats, const char* key) {
  if (!stats.is_object()) return 0;
  const auto it = stats.find(key);
  return it != stats.end() && it->is_number() ? *it : Json(0);
}

// Gives backspaces per 100 completed characters, rounded to two decimals. For example, 12 over 480
// gives 2.5. When the characters are not above zero, including NaN, the result is 0.
Json backspace_rate(const Json& backspaces, const Json& characters) {
  const double chars = characters.get<double>();
  if (!(chars > 0)) return 0;
  return round_half_even(backspaces.get<double>() / chars * 100.0, 2);
}

// A present key is returned as it is, of any type. Only an absent key or a missing record gives
// null.
Json baseline_value(const Json& baseline, const char* key) {
  if (!baseline.is_object()) return nullptr;
  const auto it = baseline.find(key);
  return it != baseline.end() ? *it : Json(nullptr);
}

// The callback wins when it is set. Otherwise the session file in the data folder is counted, with
// any read problem reported on the console.
long long session_count(const ProfileSummarySources& sources) {
  if (sources.count_sessions_for_profile)
    return sources.count_sessions_for_profile(sources.current_user);
  return static_cast<long long>(count_sessions_for_profile_in_file(
      sessions_file_path(sources.data_folder), sources.current_user, sources.console));
}

}  // namespace

Json get_current_profile_summary(const ProfileSummarySources& sources) {
  const std::string& user = sources.current_user;
  const Json& stats = record_of(sources.profile_stats, user);
  const Json& baseline = record_of(sources.profile_baselines, user);
  Json s = Json::object();
  s["user"] = user;
  s["session_count"] = session_count(sources);
  s["feedback_events"] =
      count_feedback_events_for_current_user(sources.data_folder, user, sources.console);
  s["total_keys_pressed"] = counter(stats, "total_keys_pressed");
  s["completed_characters"] = counter(stats, "completed_characters");
  s["total_backspaces"] = counter(stats, "total_backspaces");
  // This line must follow the two counter assignments, because it reads their stored values back
  // from s.
  s["backspaces_per_100_chars"] = backspace_rate(s["total_backspaces"], s["completed_characters"]);
  // A quick_feedback value that is missing or is not a map ends up as an empty map on the next
  // line.
  const Json quick = stats.is_object() ? stats.value("quick_feedback", Json::object()) : Json();
  s["quick_feedback"] = quick.is_object() ? quick : Json::object();
  for (const char* key :
       {"baseline_wpm", "baseline_errors", "baseline_error_pressure", "baseline_prompts_completed"})
    s[key] = baseline_value(baseline, key);
  return s;
}

std::string format_profile_summary(const Json& s) {
  std::vector<std::string> lines = {
      "User: " + py_str(s.at("user")),
      "Sessions: " + py_str(s.at("session_count")),
      "Feedback Events: " + py_str(s.at("feedback_events")),
      "Total Keys Pressed: " + py_str(s.at("total_keys_pressed")),
      "Completed Characters: " + py_str(s.at("completed_characters")),
      "Total Backspaces: " + py_str(s.at("total_backspaces")),
      "Backspaces / 100 chars: " + py_str(s.at("backspaces_per_100_chars")),
  };
  const Json& wpm = s.at("baseline_wpm");
  // A null baseline WPM, including one that is absent from the record, prints as Not Completed.
  lines.push_back(wpm.is_null() ? "Baseline: Not Completed" : "Baseline: " + py_str(wpm) + " WPM");
  const Json& pressure = s.at("baseline_error_pressure");
  lines.push_back(pressure.is_null() ? "Baseline Pressure:  Not measured"
                                     : "Baseline Pressure: " + capitalize(py_str(pressure)));
  return join(lines, "\n");
}

void print_current_profile_summary(const ProfileSummarySources& sources) {
  sources.console << "\nCURRENT PROFILE SUMMARY:\n"
                  << dumps_indent(get_current_profile_summary(sources), 4) << std::endl;
}

void mark_successful_submission_for_current_user(Json& profile_stats,
                                                 const std::string& current_user,
                                                 const std::string& submission_id, Clock& clock,
                                                 const std::function<void()>& save_settings) {
  // A non-map profile_stats, or a non-map record for the user, is replaced by an empty map. The
  // other fields of an existing user record are kept.
  if (!profile_stats.is_object()) profile_stats = Json::object();
  Json& stats = profile_stats[current_user];
  if (!stats.is_object()) stats = Json::object();
  stats["last_successful_submission_id"] = submission_id;
  stats["last_successful_submission_time"] = format_local_time(clock.now(), "%Y-%m-%d %H:%M:%S");
  // Saving is skipped when no callback is given, and then the change exists only in memory.
  if (save_settings) save_settings();
}

}  // namespace ks
