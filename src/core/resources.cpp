#include "core/resources.hpp"

#include <filesystem>
#include <system_error>

namespace ks {
namespace {

// Found once: the executable does not move while it runs. Empty when /proc is unavailable,
// which leaves the relative path as it is rather than failing.
const std::filesystem::path& program_folder() {
  static const std::filesystem::path folder = [] {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : exe.parent_path();
  }();
  return folder;
}

}  // namespace

std::string resource_path(std::string_view relative_path) {
  return (program_folder() / std::filesystem::path(relative_path)).string();
}

}  // namespace ks
