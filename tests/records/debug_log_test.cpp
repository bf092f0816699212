/*
 * Checks DebugLog, which appends one JSON line per event. Each line holds the clock time, a
 * formatted local time, the user returned by a callback at the moment of writing, the event type
 * and its details. It also checks load_debug_events, which reads the file back line by line and
 * skips lines that are blank or do not parse. A failed write is printed to the console object
 * instead of being thrown.
 */
#include "records/debug_log.hpp"

#include <gtest/gtest.h>

#include "testing/console_capture.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

TEST(DebugLog, AppendsOneCompactLinePerEventWithUserAtWritingTime) {
  testing::TempDir dir;
  FakeClock clock(1700000000.25);
  std::string user = "Guest";
  DebugLog log(
      dir / DEBUG_LOG_FILE, clock, [&] { return user; }, testing::quiet_console());
  log.write_debug_event("app_started");
  user = "Zo\xc3\xab";
  log.write_debug_event("completion_threshold_reached",
                        Json{{"typed_length", 3}, {"target_length", 3}, {"exact_match", true}});
  // Using the same formatting helper keeps the expectation independent of the machine's time zone.
  const std::string time = format_local_time(1700000000.25, "%Y-%m-%d %H:%M:%S");
  // Keys keep this order, and values are separated by ", " and ": ".
  EXPECT_EQ(
      dir.read(DEBUG_LOG_FILE),
      "{\"timestamp\": 1700000000.25, \"readable_time\": \"" + time +
          "\", \"user\": \"Guest\", \"event_type\": \"app_started\", \"details\": {}}\n"
          "{\"timestamp\": 1700000000.25, \"readable_time\": \"" +
          time +
          "\", \"user\": \"Zo\\u00eb\", \"event_type\": \"completion_threshold_reached\", "
          "\"details\": {\"typed_length\": 3, \"target_length\": 3, \"exact_match\": true}}\n");
}

TEST(DebugLog, NullDetailsAreAnEmptyObject) {
  // A null Json passed as details is stored as an empty object.
  EXPECT_EQ(build_debug_event(1.0, "Guest", "x", Json())["details"], Json::object());
}

TEST(DebugLog, WriteFailureIsPrintedAndSwallowed) {
  testing::TempDir dir;
  FakeClock clock;
  testing::ConsoleCapture out;
  DebugLog log(
      dir / "missing-folder" / DEBUG_LOG_FILE, clock, [] { return "Guest"; }, out);
  EXPECT_NO_THROW(log.write_debug_event("app_closed_normally"));
  // rfind with a start of 0 returns 0 only when the text begins with the prefix.
  EXPECT_EQ(out.text().rfind("Could not write debug event: [Errno 2]", 0), 0u) << out.text();
}

TEST(DebugLog, LoadSkipsBlankTornAndUnparsableLinesInFileOrder) {
  testing::TempDir dir;
  dir.write(DEBUG_LOG_FILE,
            "{\"event_type\": \"a\"}\n\n   \nnot json\n{\"event_type\": \"b\"}\n"
            "{\"event_type\": \"c\", \"details\": {\"x\"");
  FakeClock clock;
  DebugLog log(
      dir / DEBUG_LOG_FILE, clock, [] { return "Guest"; }, testing::quiet_console());
  log.write_debug_event("d");  // lands on its own line after the torn one
  const auto events = load_debug_events(dir / DEBUG_LOG_FILE, testing::quiet_console());
  // Of the lines written first, a and b parse. The blank lines and "not json" are skipped, and the
  // torn c line fails to parse. The appended d becomes the third event.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0]["event_type"], "a");
  EXPECT_EQ(events[1]["event_type"], "b");
  EXPECT_EQ(events[2]["event_type"], "d");
  // A file that does not exist loads as no events.
  EXPECT_TRUE(load_debug_events(dir / "absent.jsonl", testing::quiet_console()).empty());
}

// The log is read whole: every line that parses counts, objects or not, in file order.
TEST(DebugLog, LoadKeepsEveryLineThatParsesObjectOrNot) {
  testing::TempDir dir;
  dir.write(DEBUG_LOG_FILE, "[1, 2]\n{\"event_type\": \"a\"}\n42\nnull\n\"x\"\n{\"user\": 7}\n");
  std::string read;
  for (const Json& e : load_debug_events(dir / DEBUG_LOG_FILE, testing::quiet_console()))
    read += dumps(e) + "|";
  // dumps writes ", " and ": " separators, so each value comes back exactly as it was written.
  EXPECT_EQ(read, "[1, 2]|{\"event_type\": \"a\"}|42|null|\"x\"|{\"user\": 7}|");
}

}  // namespace
}  // namespace ks
