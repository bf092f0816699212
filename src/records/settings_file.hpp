#pragma once
// Reading and writing settings.json. The file is rewritten whole (indent 4) through
// an atomic replace; a file that exists but cannot be used is moved aside, never lost.
#include <filesystem>
#include <optional>

#include "records/settings.hpp"
#include "support/files.hpp"

namespace ks {

struct LoadedSettings {
  Settings settings;
  bool read_from_file = false;  // true when stored values were applied
  std::optional<std::filesystem::path> moved_aside_to;
};

// Loads the settings. A missing file is created at once with the defaults. A file
// that cannot be read or is not a JSON object is renamed to
// "settings.json.unreadable-YYYYmmdd-HHMMSS" (local time of `now`), the defaults are
// used and a fresh file is written. Failures are printed on the console; never throws.
LoadedSettings load_settings_file(const std::filesystem::path& file, double now);

// Writes all twenty keys over the file. Throws FileError; callers decide.
void save_settings_file(const std::filesystem::path& file, const Settings& settings,
                        FileSync sync = FileSync::full);

}  // namespace ks
