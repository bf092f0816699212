#pragma once
// Reading and writing settings.json. The file is rewritten whole (indent 4) through
// an atomic replace; a file that exists but cannot be used is moved aside, never lost.
#include <filesystem>
#include <optional>
#include <ostream>

#include "records/settings.hpp"
#include "support/files.hpp"

namespace ks {

struct LoadedSettings {
  Settings settings;
  bool read_from_file = false;  // true when stored values were applied
  std::optional<std::filesystem::path> moved_aside_to;
  // Why an existing file could not be opened or read (no permission, not a regular
  // file); it stays untouched and must not be saved over in this run.
  std::optional<std::string> unreadable;
};

// Loads the settings. A missing file is created at once with the defaults. A file
// whose content is not a JSON object (or is nested too deep to read) is renamed to
// "settings.json.unreadable-YYYYmmdd-HHMMSS" (local time of `now`), the defaults are
// used and a fresh file is written. A file that cannot be read at all is left as it
// is, with the defaults used. Failures are printed on `console`; never throws.
LoadedSettings load_settings_file(const std::filesystem::path& file, double now,
                                  std::ostream& console);

// Writes all twenty-six keys over the file. Throws FileError; callers decide.
void save_settings_file(const std::filesystem::path& file, const Settings& settings,
                        FileSync sync = FileSync::full);

}  // namespace ks
