#pragma once
// The developers' local health check of a beta build: resources, the data files in the
// data folder, a small write test and the service configuration, as one plain-text
// report. It never reaches the network; its lasting effect is one debug event per run.
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "core/constants.hpp"
#include "records/session_store.hpp"
#include "support/clock.hpp"
#include "support/event_log.hpp"
#include "support/json.hpp"

namespace ks {

inline constexpr const char* SELF_TEST_FILE = "keystave_self_test.tmp";

struct SelfTestCheck {
  std::string status;  // "PASS" or "WARN"
  std::string label;
  std::string detail;  // may be empty
};

// What the self-test looks at; the app passes its own, tests a temporary folder.
struct BetaSelfTestSources {
  std::filesystem::path data_folder;
  std::string current_user;
  const Json& profile_stats;  // settings map: profile name -> profile stats record
  std::string icon_path;      // where resource_path finds each asset
  std::string wizard_background_path;
  SessionStore& sessions;
  EventLog& event_log;
  Clock& clock;
  std::string create_submission_url = CREATE_SUBMISSION_UPLOAD_URL;
  std::string confirm_submission_url = CONFIRM_SUBMISSION_URL;
};

// The two checks that read the whole session file (every line of it, and the table of
// every record), run apart from the rest so they can run off the window's thread. FileError
// never: each catches its own; ReadsStopped once `stop` is requested.
struct SessionFileChecks {
  SelfTestCheck lines;
  SelfTestCheck load;
};
SessionFileChecks run_session_file_checks(const std::filesystem::path& data_folder,
                                          SessionStore& sessions, const std::string& current_user,
                                          std::stop_token stop = {});

// Runs every check now, in the report's order; each catches its own failures. The
// session file's checks are the ones given, or run here.
std::vector<SelfTestCheck> run_beta_self_test_checks(const BetaSelfTestSources& sources);
std::vector<SelfTestCheck> run_beta_self_test_checks(const BetaSelfTestSources& sources,
                                                     const SessionFileChecks& session_file);

std::string format_beta_self_test_report(const std::vector<SelfTestCheck>& checks,
                                         const std::string& current_user, double generated_at);

std::string build_beta_self_test_report(const BetaSelfTestSources& sources);
std::string build_beta_self_test_report(const BetaSelfTestSources& sources,
                                        const SessionFileChecks& session_file);

}  // namespace ks
