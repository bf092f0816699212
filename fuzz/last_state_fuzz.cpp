// The last-known-state reader on any file content: it never fails, and whatever JSON
// it gives survives being written and read again (compared as text, so NaN counts).
#include "fuzz_support.hpp"
#include "records/last_known_state.hpp"
#include "support/console.hpp"
#include "support/json.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ks::fuzz::silence_console();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ks::DiscardConsole quiet;
  const auto file = ks::fuzz::write_file(ks::LAST_STATE_FILE, ks::fuzz::as_text(data, size));
  const ks::Json state = ks::load_last_known_state(file);
  ks::write_last_known_state(file, state, quiet);
  ks::fuzz::check(ks::dumps(ks::load_last_known_state(file)) == ks::dumps(state),
                  "a state written and read again is unchanged");
  return 0;
}
