/*
 * Prints why a session file cannot be read, and probes a file by opening it and closing it at
 * once, giving the FileError message on failure.
 */
#include "records/unreadable_sessions.hpp"

#include <unistd.h>

namespace ks {

void report_unreadable_sessions(const std::filesystem::path& file, const std::string& why,
                                std::ostream& console) {
  console << "Could not read " << file.filename().string() << ": " << why << std::endl;
}

std::optional<std::string> unreadable_file_reason(const std::filesystem::path& file) {
  try {
    const int fd = open_regular_file(file);
    if (fd >= 0) ::close(fd);
    return std::nullopt;
  } catch (const FileError& e) {
    return e.what();
  }
}

}  // namespace ks
