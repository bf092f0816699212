#pragma once
// The online submission of a written package: the three exchanges in order, each
// step's status text for the screen and the diagnostic console lines. No retry: a
// failed step ends the flow with its status, and the package file stays on disk.
#include <functional>
#include <ostream>
#include <string>

#include "records/submission_client.hpp"
#include "records/submission_package.hpp"

namespace ks {

// A service's error text longer than this many characters, or than this many lines, is
// cut short on the status line.
inline constexpr int SUBMISSION_STATUS_ERROR_CHARS = 300;
inline constexpr int SUBMISSION_STATUS_ERROR_LINES = 4;

struct SubmissionFlowHooks {
  std::function<void(const std::string& status)> set_status;
  std::ostream& console;
  TransferControl transfer{};
};

struct SubmissionFlowResult {
  bool confirmed = false;
  std::string submission_id;
  Json object_path;  // step 3's when it gave one, else step 1's
};

SubmissionFlowResult run_online_submission(const SubmissionService& service,
                                           const SubmissionPackage& package,
                                           const std::string& access_code,
                                           const SubmissionFlowHooks& hooks);

// The text of the "Submission Complete" box.
std::string format_submission_complete_message(const std::string& submission_id,
                                               const std::string& file_name);

}  // namespace ks
