/*
 * Tests for the last-known-state record. build_last_known_state turns a timestamp, a reason, a
 * user and a LessonSnapshot into a JSON object. write_last_known_state writes that object to a
 * file and reports failures to a console instead of throwing, and load_last_known_state reads the
 * file back. The tests pin the exact written text, the derived length and match fields, how load
 * treats missing, torn or non-object content, and the message printed when a write fails.
 */
#include "records/last_known_state.hpp"

#include <gtest/gtest.h>

#include "support/clock.hpp"
#include "testing/console_capture.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

// Pins the whole file text, so keys must appear in insertion order, not sorted. readable_time is
// built with format_local_time from the same timestamp, so the expectation holds in whatever zone
// the test runs.
TEST(LastKnownState, WrittenWithIndentTwoInKeyOrder) {
  testing::TempDir dir;
  LessonSnapshot s;
  s.target_text = "Type at a steady pace.";
  s.typed_text = "Type";
  s.session_count = 2;
  s.lesson_type = "Lesson Type: General Practice";
  s.keystroke_count = 5;
  s.error_event_count = 1;
  write_last_known_state(dir / LAST_STATE_FILE,
                         build_last_known_state(1700000000.5, "key_release_character", "Guest", s),
                         testing::quiet_console());
  const std::string time = format_local_time(1700000000.5, "%Y-%m-%d %H:%M:%S");
  // The derived fields are traced as follows. The target has 22 characters and the typed text has
  // 4, so exact_match is false and so is typed_reached_target_length. baseline_active and
  // last_quick_feedback come out false and null because the snapshot leaves them at their
  // defaults.
  EXPECT_EQ(dir.read(LAST_STATE_FILE), R"({
  "timestamp": 1700000000.5,
  "readable_time": ")" + time + R"(",
  "reason": "key_release_character",
  "user": "Guest",
  "target_text": "Type at a steady pace.",
  "typed_text": "Type",
  "target_length": 22,
  "typed_length": 4,
  "exact_match": false,
  "typed_reached_target_length": false,
  "session_count": 2,
  "baseline_active": false,
  "lesson_type": "Lesson Type: General Practice",
  "last_quick_feedback": null,
  "keystroke_count": 5,
  "error_event_count": 1
})");
}

// Each row traces the derived fields. For target "ab" and typed "abc" the lengths are 2 and 3,
// exact_match is false, and reached is true because 3 is at least 2. Two empty texts count both as
// an exact match and as reached.
TEST(LastKnownState, LengthsAndComparisons) {
  struct Case {
    std::string target, typed;
    std::size_t target_length, typed_length;
    bool exact, reached;
  };
  const Case cases[] = {
      {"", "", 0, 0, true, true},
      {"ab", "abc", 2, 3, false, true},
      {"ab", "ab", 2, 2, true, true},
      {"\xc3\xa9t\xc3\xa9", "\xc3\xa9", 3, 1, false, false},  // counted in characters
  };
  for (const auto& c : cases) {
    LessonSnapshot s;
    s.target_text = c.target;
    s.typed_text = c.typed;
    // A set feedback value must pass through unchanged, unlike the null default in the first test.
    s.last_quick_feedback = "too_hard";
    const Json state = build_last_known_state(1.0, "r", "Guest", s);
    EXPECT_EQ(state["target_length"], c.target_length) << c.target;
    EXPECT_EQ(state["typed_length"], c.typed_length) << c.typed;
    EXPECT_EQ(state["exact_match"], c.exact) << c.typed;
    EXPECT_EQ(state["typed_reached_target_length"], c.reached) << c.typed;
    EXPECT_EQ(state["last_quick_feedback"], "too_hard");
  }
}

// The file is read whole: any valid JSON comes back as it is, an empty object only
// stands for a missing file or one that does not parse.
TEST(LastKnownState, LoadGivesWhateverValidJsonTheFileHolds) {
  testing::TempDir dir;
  EXPECT_EQ(load_last_known_state(dir / LAST_STATE_FILE), Json::object());
  dir.write(LAST_STATE_FILE, "{\"reason\": \"app_sta");
  EXPECT_EQ(load_last_known_state(dir / LAST_STATE_FILE), Json::object());
  // Non-object content, NaN included, must come back so that dumps reproduces the file text
  // exactly, so load neither rejects nor reshapes it.
  for (const char* whole : {"[1, 2]", "42", "null", "\"text\"", "NaN"}) {
    dir.write(LAST_STATE_FILE, whole);
    EXPECT_EQ(dumps(load_last_known_state(dir / LAST_STATE_FILE)), whole);
  }
  dir.write(LAST_STATE_FILE, "{\"reason\": \"app_started\"}");
  EXPECT_EQ(load_last_known_state(dir / LAST_STATE_FILE)["reason"], "app_started");
}

TEST(LastKnownState, WriteFailureIsPrintedAndSwallowed) {
  testing::TempDir dir;
  testing::ConsoleCapture out;
  // Writing into a directory that does not exist fails; the call must not throw, and the message
  // must start the captured output, which rfind with position 0 returning 0 checks.
  EXPECT_NO_THROW(write_last_known_state(dir / "missing" / LAST_STATE_FILE, Json::object(), out));
  EXPECT_EQ(out.text().rfind("Could not write last known state: ", 0), 0u) << out.text();
}

}  // namespace
}  // namespace ks
