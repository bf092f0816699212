#pragma once
// A session file that exists but cannot be read (a folder, a FIFO, a device, a file of
// another owner) is treated like a missing one by every reading that only shows
// figures: one console line says why, and the reading gives its empty result. The
// file is left as it is. The feedback log is read by the same rule.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "support/files.hpp"

namespace ks {

// "Could not read typing_sessions.json: [Errno 13] Permission denied: '…'"
void report_unreadable_sessions(const std::filesystem::path& file, const std::string& why,
                                std::ostream& console);

// read()'s result, or empty() once the failure to read `file` is reported.
template <class Read, class Empty>
auto or_when_unreadable(const std::filesystem::path& file, std::ostream& console, Read read,
                        Empty empty) -> decltype(read()) {
  try {
    return read();
  } catch (const FileError& e) {
    report_unreadable_sessions(file, e.what(), console);
    return empty();
  }
}

// Why the file cannot be opened for reading, without reading it or waiting on it;
// nullopt when it can be, or is missing.
std::optional<std::string> unreadable_file_reason(const std::filesystem::path& file);

}  // namespace ks
