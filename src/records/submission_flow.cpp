/*
 * Runs the three submission exchanges in order and stops at the first one that fails. Each step
 * sets a status line for the screen and writes its full response to the console. Step 1's response
 * supplies the upload URL for step 2 and the object path for step 3. The result always carries the
 * submission id, but is marked confirmed only when step 3 succeeds. Error texts are trimmed for
 * the status line by character count and by line count.
 */
#include "records/submission_flow.hpp"

#include "support/files.hpp"
#include "support/numbers.hpp"
#include "support/pytext.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

// A service's error text as the status line shows it: a long one (a whole HTML page, say)
// would bury the screen under thousands of wrapped lines, so only its head is shown. The
// console line of each failure carries the whole response.
std::string status_excerpt(const std::string& text) {
  std::string head = slice(text, 0, SUBMISSION_STATUS_ERROR_CHARS);
  std::size_t at = 0;
  // Walks up to the first four newlines and cuts the head at the fourth, so "a\nb\nc\nd\ne" keeps
  // "a\nb\nc\nd". With fewer newlines, the head stays as sliced.
  for (int line = 0; line < SUBMISSION_STATUS_ERROR_LINES; ++line) {
    at = head.find('\n', at);
    if (at == std::string::npos) break;
    if (line + 1 == SUBMISSION_STATUS_ERROR_LINES) head.resize(at);
    ++at;
  }
  // Text short enough on both counts comes back unchanged, without the marker.
  if (head.size() == text.size()) return text;
  return head + "\u2026 (cut short; the whole text is on the console)";
}

// A response that is not an object, or has no "error" member, or has a null one, gives "Unknown
// error". Any other value is turned to text with py_str and then trimmed.
std::string error_of(const Json& response) {
  if (response.is_object()) {
    const auto it = response.find("error");
    if (it != response.end() && !it->is_null()) return status_excerpt(py_str(*it));
  }
  return "Unknown error";
}

// Returns null for a non-object response or an absent key, so callers can test the member's type
// without first checking that it is there.
Json member_or_null(const Json& response, const char* key) {
  if (!response.is_object()) return nullptr;
  const auto it = response.find(key);
  return it != response.end() ? *it : Json(nullptr);
}

}  // namespace

SubmissionFlowResult run_online_submission(const SubmissionService& service,
                                           const SubmissionPackage& package,
                                           const std::string& access_code,
                                           const SubmissionFlowHooks& hooks) {
  std::ostream& console = hooks.console;
  SubmissionFlowResult result;
  result.submission_id = package.submission_id;
  hooks.set_status("Local backup created. Requesting online upload URL...");

  const ExchangeResult step1 =
      request_submission_upload_url(service, package, access_code, hooks.transfer);
  if (!step1.success) {
    // The status line shows the size in MB, rounded half-even to two places: 5,767,168 bytes gives
    // 5.5. The console line shows the exact byte count.
    const auto bytes = file_size_or_zero(package.path);
    const double megabytes = round_half_even(static_cast<double>(bytes) / 1048576.0, 2);
    hooks.set_status("Online submission setup failed: " + error_of(step1.response) +
                     "\nSubmission file size: " + format_float(megabytes) + " MB");
    console << "Upload URL request failed. " << py_repr(step1.response) << "\n"
            << "Submission file size: " << bytes << " bytes" << std::endl;
    return result;
  }
  hooks.set_status("Upload URL received. Uploading submission package.");
  console << "Upload URL received for submission: " << package.submission_id << std::endl;

  const Json upload_url = member_or_null(step1.response, "upload_url");
  // A missing or non-string upload_url is passed on as an empty string rather than ending the flow
  // here.
  const ExchangeResult step2 = upload_submission_file_to_signed_url(
      service, package.path, upload_url.is_string() ? upload_url.get<std::string>() : "",
      hooks.transfer);
  if (!step2.success) {
    hooks.set_status("File upload failed: " + error_of(step2.response));
    console << "File upload failed: " << py_repr(step2.response) << std::endl;
    return result;
  }
  hooks.set_status("Upload Complete. Confirming submission...");
  console << "Upload response: " << py_repr(step2.response) << std::endl;

  // Step 3 sends step 1's object path, which is null when step 1 gave none.
  const Json object_path = member_or_null(step1.response, "object_path");
  const ExchangeResult step3 =
      confirm_online_submission(service, access_code, package, object_path, hooks.transfer);
  if (!step3.success) {
    hooks.set_status("Upload succeeded, but confirmation failed: " + error_of(step3.response));
    console << "Confirmation failed: " << py_repr(step3.response) << std::endl;
    return result;
  }
  hooks.set_status("Submission complete. Submission ID: " + package.submission_id);
  const Json confirmed_path = member_or_null(step3.response, "object_path");
  result.confirmed = true;
  // Step 3's path is used when it is not null; otherwise step 1's is kept, and that one may itself
  // be null.
  result.object_path = confirmed_path.is_null() ? object_path : confirmed_path;
  console << "Submission confirmed: " << package.submission_id << " " << py_str(result.object_path)
          << std::endl;
  return result;
}

// The submission id and the file name are inserted as given, with no checks.
std::string format_submission_complete_message(const std::string& submission_id,
                                               const std::string& file_name) {
  return "Your KeyStave beta submission was uploaded successfully.\n\nSubmission ID:\n" +
         submission_id + "\n\nA local backup was also saved here:\n" + file_name;
}

}  // namespace ks
