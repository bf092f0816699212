#pragma once
// The three HTTPS exchanges that take a written submission package to the collection
// service: ask for a signed upload URL, upload the file there, confirm the upload.
// Every exchange verifies the service's certificate and host name, speaks HTTPS only,
// follows redirects only within the origin it started at (so neither the access code nor
// the package reaches a host nobody named), reads at most SUBMISSION_RESPONSE_LIMIT bytes
// of a response and ends by a deadline for the whole exchange.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "records/submission_package.hpp"
#include "support/json.hpp"

namespace ks {

inline constexpr std::size_t SUBMISSION_RESPONSE_LIMIT = 1 << 20;

// How long an exchange may take as a whole, redirects included. A JSON exchange carries
// a few hundred bytes; an upload gets a fixed allowance plus its size at a minimum
// average speed, so a service that trickles its answer cannot hold the screen for long.
struct SubmissionLimits {
  double json_exchange_seconds = 30.0;
  double upload_allowance_seconds = 60.0;
  double upload_min_bytes_per_second = 32.0 * 1024.0;
};

// Where the exchanges go: an https origin and, when not empty, the CA bundle to trust
// instead of the system's store.
struct SubmissionService {
  std::string origin;
  std::string ca_file;
  SubmissionLimits limits{};
};

// The most redirects one exchange follows.
inline constexpr int SUBMISSION_MAX_REDIRECTS = 5;

// The build's service, trusted through the system's store.
SubmissionService default_submission_service();

// Optional observers of a running exchange; both may be called from the thread that
// runs it. A cancelled exchange fails with "Cancelled." within about a second.
struct TransferControl {
  std::function<bool()> cancelled;
  std::function<void(std::uint64_t sent, std::uint64_t total)> upload_progress;
};

struct ExchangeResult {
  bool success = false;
  Json response = Json::object();
};

// Step 1: POST create-submission-upload with the access code and the package's facts.
ExchangeResult request_submission_upload_url(const SubmissionService& service,
                                             const SubmissionPackage& package,
                                             const std::string& access_code,
                                             const TransferControl& control = {});

// Step 2: PUT the file to the signed URL, streamed from the disk.
ExchangeResult upload_submission_file_to_signed_url(const SubmissionService& service,
                                                    const std::filesystem::path& file,
                                                    const std::string& upload_url,
                                                    const TransferControl& control = {});

// Step 3: POST confirm-submission with the same facts and step 1's object path (or null).
ExchangeResult confirm_online_submission(const SubmissionService& service,
                                         const std::string& access_code,
                                         const SubmissionPackage& package, const Json& object_path,
                                         const TransferControl& control = {});

}  // namespace ks
