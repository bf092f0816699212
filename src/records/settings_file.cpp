/*
 * Reads and writes the settings file, telling three load failures apart. A missing file is written
 * fresh with the defaults. A file that cannot be read is left alone and reported in `unreadable`.
 * A file read but not a JSON object is renamed aside and, only when the rename worked, replaced by
 * a fresh file. All writing goes through save_settings_file's whole-file atomic replace.
 */
#include "records/settings_file.hpp"

#include <exception>
#include <ostream>
#include <system_error>

#include "support/clock.hpp"
#include "support/files.hpp"

namespace ks {
namespace {

void create_with_defaults(const std::filesystem::path& file, const Settings& settings,
                          std::ostream& console) {
  // A failure to create the file is only printed; the defaults still serve for this run.
  try {
    save_settings_file(file, settings);
  } catch (const std::exception& e) {
    console << "Could not create settings file: " << e.what() << std::endl;
  }
}

// Adds -2, -3 and so on until the name is free, so an earlier copy set aside in the same second is
// not overwritten.
std::filesystem::path free_aside_name(const std::filesystem::path& file, double now) {
  const std::string base = file.string() + ".unreadable-" + format_local_time(now, "%Y%m%d-%H%M%S");
  std::filesystem::path candidate = base;
  for (int n = 2; std::filesystem::exists(candidate); ++n) {
    candidate = base + "-" + std::to_string(n);
  }
  return candidate;
}

// Keeps the unusable file under a new name; nullopt when it could not be moved.
std::optional<std::filesystem::path> move_aside(const std::filesystem::path& file, double now,
                                                std::ostream& console) {
  std::error_code ec;
  const auto target = free_aside_name(file, now);
  // The error_code overload makes a failed rename a printed message instead of an exception,
  // keeping load_settings_file from throwing.
  std::filesystem::rename(file, target, ec);
  if (ec) {
    console << "Could not read " << file.filename().string()
            << " and could not move it aside: " << ec.message()
            << ". Using default settings for this run." << std::endl;
    return std::nullopt;
  }
  console << "Could not read " << file.filename().string() << "; moved it to "
          << target.filename().string() << " and started with default settings." << std::endl;
  return target;
}

}  // namespace

LoadedSettings load_settings_file(const std::filesystem::path& file, double now,
                                  std::ostream& console) {
  LoadedSettings out;
  std::optional<Json> stored;
  try {
    const auto text = read_file(file);
    // No text means the file is absent.
    if (!text) {
      create_with_defaults(file, out.settings, console);
      return out;
    }
    stored = loads_object(*text);
  } catch (const FileError& e) {
    // Nothing is known about its content, so it is neither moved nor replaced.
    console << "Could not read settings file: " << e.what()
            << ". Using default settings for this run." << std::endl;
    out.unreadable = e.what();
    return out;
  }
  // The text was read but loads_object found no JSON object in it.
  if (!stored) {
    out.moved_aside_to = move_aside(file, now, console);
    // When the rename failed, the unusable file is still in place and is not written over.
    if (out.moved_aside_to) create_with_defaults(file, out.settings, console);
    return out;
  }
  out.settings = settings_from_json(*stored);
  out.read_from_file = true;
  return out;
}

void save_settings_file(const std::filesystem::path& file, const Settings& settings,
                        FileSync sync) {
  replace_file_atomically(file, dumps_indent(settings_to_json(settings), 4), sync);
}

}  // namespace ks
