#pragma once
// The local submission packages read back for the developers' review screen.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/json.hpp"

namespace ks {

struct LoadedSubmissionPackage {
  std::string file_name;
  std::optional<Json> data;          // the parsed package; nullopt when it could not be read
  std::optional<std::string> error;  // why it could not be read
};

// Every package file of the data folder, newest `submission_created_at` first (0 when
// absent); unreadable files are listed with their error.
std::vector<LoadedSubmissionPackage> load_local_submission_packages(
    const std::filesystem::path& data_folder, std::ostream& console);

std::string format_local_submission_package_review(
    const std::vector<LoadedSubmissionPackage>& items);

}  // namespace ks
