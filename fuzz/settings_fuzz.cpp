// The settings loader on any file content: it never fails, leaves a settings file that
// loads to the same settings again, and its corrections are stable (saving what was
// loaded and loading that changes nothing).
#include "fuzz_support.hpp"
#include "records/settings_file.hpp"
#include "support/console.hpp"
#include "support/files.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ks::fuzz::silence_console();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ks::DiscardConsole quiet;
  ks::fuzz::clear_scratch_folder();
  const auto file = ks::fuzz::write_file(ks::SETTINGS_FILE, ks::fuzz::as_text(data, size));
  const double now = 1'700'000'000.0;

  const ks::LoadedSettings first = ks::load_settings_file(file, now, quiet);
  const std::string loaded = ks::dumps(ks::settings_to_json(first.settings));

  const auto kept = ks::read_file(file);
  ks::fuzz::check(kept && ks::loads_object(*kept), "a settings file is left that holds an object");

  const ks::LoadedSettings again = ks::load_settings_file(file, now, quiet);
  ks::fuzz::check(again.read_from_file && !again.moved_aside_to,
                  "the file left behind loads without being set aside");
  ks::fuzz::check(ks::dumps(ks::settings_to_json(again.settings)) == loaded,
                  "loading the file left behind gives the same settings");

  const ks::Settings round_trip = ks::settings_from_json(ks::settings_to_json(first.settings));
  ks::fuzz::check(ks::dumps(ks::settings_to_json(round_trip)) == loaded,
                  "loaded settings come back unchanged from their own file object");
  return 0;
}
