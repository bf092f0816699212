#pragma once
// The submission package: everything recorded for the current profile in one JSON
// document, written as a local file before anything is sent, uploaded byte for byte
// and kept as the tester's backup. A practised profile's package runs to hundreds of
// megabytes, so it is written in one streaming pass and never held in memory whole.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include "support/json.hpp"

namespace ks {

class SessionStore;

inline constexpr const char* SUBMISSION_FILE_PREFIX = "keystave_submission_";
inline constexpr double GIFT_CARD_THRESHOLD_MINUTES = 10.0;
inline constexpr const char* GIFT_CARD_REQUEST_DEADLINE = "2026-08-31";
// Debug events of the profile kept in a package, the newest ones.
inline constexpr std::size_t SUBMISSION_DEBUG_EVENT_LIMIT = 300;

// What the submission screen passes in.
struct SubmissionAnswers {
  Json questionnaire = Json::object();
  bool wants_gift_card = false;
  std::string reward_name;
  std::string reward_email;
};

// What the package takes from the app besides the files of the data folder. The time
// and the identifier are drawn by the caller, so the package can be written on
// another thread than the one that owns the clock and the generator.
struct SubmissionSources {
  std::filesystem::path data_folder;
  std::string current_user;
  const Json& profile_stats;
  const Json& profile_baselines;
  std::function<long long(const std::string& profile_name)> count_sessions_for_profile;
  double now = 0.0;           // seconds since the epoch
  std::string submission_id;  // a fresh version-4 UUID
  // The app's session store, whose kept table gives the performance summary without
  // reading the file again; without one the file is read. Safe to use from any thread.
  SessionStore* sessions = nullptr;
  std::ostream* console = &std::cout;  // where failures to read a source are reported
};

// The small members of a written package: what the upload exchanges send about it.
struct SubmissionPackage {
  std::string file_name;  // relative to the data folder
  std::filesystem::path path;
  std::string submission_id;
  long long schema_version = 0;
  std::string app_version;
  Json reward_info;
};

struct PackageOutcome {
  std::string status;  // the screen's status line in every case
  std::optional<SubmissionPackage> package;
};

// "keystave_submission_" + the profile name with every character that is not a
// letter or digit replaced by "_" + "_" + the local time stamp + ".json". A name too
// long for a file name is shortened, by whole characters, until it fits.
std::string submission_file_name(const std::string& profile_name, double epoch_seconds);

// Refuses gift-card requests that cannot be honoured, then writes the package.
// A write failure is reported in the status and printed on the console.
PackageOutcome create_local_submission_package(const SubmissionSources& sources,
                                               const SubmissionAnswers& answers);

}  // namespace ks
