// The debug-log reader on any file content (every line that parses, object or not),
// and an event appended to it: the reader never fails, and the appended event is read back whole as
// the last event, whatever the file held before (a torn last line must not swallow it).
#include "fuzz_support.hpp"
#include "records/debug_log.hpp"
#include "support/console.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ks::fuzz::silence_console();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ks::DiscardConsole quiet;
  const auto file = ks::fuzz::write_file(ks::DEBUG_LOG_FILE, ks::fuzz::as_text(data, size));
  const std::vector<ks::Json> before = ks::load_debug_events(file, quiet);

  ks::FakeClock clock(1'700'000'000.5);
  ks::DebugLog log(
      file, clock, [] { return std::string("Fuzz"); }, quiet);
  const ks::Json details = {{"note", "appended"}};
  log.write_debug_event("fuzz_event", details);

  const std::vector<ks::Json> after = ks::load_debug_events(file, quiet);
  ks::fuzz::check(after.size() == before.size() + 1, "the appended event adds one event");
  ks::fuzz::check(
      after.back() == ks::build_debug_event(1'700'000'000.5, "Fuzz", "fuzz_event", details),
      "the appended event is read back whole");
  return 0;
}
