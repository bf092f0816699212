#pragma once
// The current profile's summary: sessions, feedback events, counters and
// baseline, as a map and as the text block of the profile-choice screen, plus
// recording a confirmed online submission in the profile's stats record.
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "support/clock.hpp"
#include "support/json.hpp"

namespace ks {

// What the profile summary reads from the app and its settings.
struct ProfileSummarySources {
  std::filesystem::path data_folder;
  std::string current_user;
  const Json& profile_stats;      // settings map: profile name -> profile stats record
  const Json& profile_baselines;  // settings map: profile name -> profile baseline record
  // The profiles' session count; when empty, the session file is counted here.
  std::function<long long(const std::string& profile_name)> count_sessions_for_profile;
  std::ostream& console;  // where an unreadable file is reported
};

Json get_current_profile_summary(const ProfileSummarySources& sources);
// Prints an empty line, "CURRENT PROFILE SUMMARY:" and the summary, indented, on the
// sources' console.
void print_current_profile_summary(const ProfileSummarySources& sources);

// The text block of a summary map from get_current_profile_summary.
std::string format_profile_summary(const Json& summary);

// Stores the identifier and the local time in the current profile's stats
// record (created when missing), then saves the settings through the callback.
void mark_successful_submission_for_current_user(Json& profile_stats,
                                                 const std::string& current_user,
                                                 const std::string& submission_id, Clock& clock,
                                                 const std::function<void()>& save_settings);

}  // namespace ks
