#pragma once
// The local submission packages read back for the developers' review screen.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/json.hpp"

namespace ks {

// The largest package read back for the review. The window waits while it is read, and
// a package takes several times its size in memory once read, so larger ones are
// listed as too large (the app writes about half a megabyte per sentence).
inline constexpr std::uintmax_t SUBMISSION_REVIEW_LIMIT_BYTES = std::uintmax_t{64} << 20;

struct LoadedSubmissionPackage {
  std::string file_name;
  std::optional<Json> data;          // the parsed package; nullopt when it could not be read
  std::optional<std::string> error;  // why it could not be read
};

// Every package file of the data folder, newest `submission_created_at` first (0 when
// absent); unreadable files and those beyond SUBMISSION_REVIEW_LIMIT_BYTES are listed
// with their error.
std::vector<LoadedSubmissionPackage> load_local_submission_packages(
    const std::filesystem::path& data_folder, std::ostream& console);

std::string format_local_submission_package_review(
    const std::vector<LoadedSubmissionPackage>& items);

}  // namespace ks
