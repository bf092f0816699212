// Reading local packages back for the review: order, unreadable files, every line.
#include "records/submission_review.hpp"

#include <gtest/gtest.h>

#include "testing/console_capture.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

// An empty folder gives only the fixed hint text, with no header.
TEST(SubmissionReview, NoPackages) {
  testing::TempDir dir;
  EXPECT_EQ(format_local_submission_package_review(
                load_local_submission_packages(dir.path(), testing::quiet_console())),
            "No local submission packages found yet.\n\nCreate one from:\n"
            "My Data \u2192 Submit Test Data \u2192 Create Local Submission Package");
}

// Only files named keystave_submission_*.json are listed, so the .txt file and other.json are
// skipped. Here b (created at 300) comes before a (200.5), and the unreadable c comes last.
TEST(SubmissionReview, ListsNewestFirstWithUnreadableAndLegacyPackages) {
  testing::TempDir dir;
  const Json full = Json::parse(R"({
    "submission_id": "id-1", "schema_version": 1, "app_version": "0.1.7-beta",
    "submission_created_at": 200.5, "submission_created_readable": "2026-01-01 10:00:00",
    "current_user": "Ann",
    "performance_summary": {"total_testing_minutes": 12.345, "session_count": 2,
                            "latest_wpm": 41.5, "average_wpm": 40.25, "total_error_events": 3},
    "questionnaire": {"device_type": "Laptop", "future_testing_interest": "No thanks"},
    "reward_info": {"wants_gift_card": true, "eligible_at_submission": true,
                    "reward_name": "Ann", "reward_email": "a@b.c"},
    "feedback_events": [{}],
    "typing_sessions": [
      {"target_text": "ab", "final_typed_text": "ab", "session_signals": {"x": 1},
       "keystrokes": [{"press_time": 1.0, "event_type": "CHARACTER"},
                      {"press_time": null, "key": "BACKSPACE"},
                      {"event_type": "CORRECTION"}],
       "error_events": [{}, {}]},
      {"target_text": "", "keystrokes": [], "session_signals": {}}
    ]})");
  dir.write("keystave_submission_a.json", dumps_indent(full, 2));
  // This legacy file has only a creation time, so its id and schema print as "Legacy", other text
  // fields as "Unknown" and counts as 0. Its zero testing time prints as "0", not "0.0".
  dir.write("keystave_submission_b.json", "{\"submission_created_at\": 300}");
  dir.write("keystave_submission_c.json", "{not json");
  dir.write("keystave_submission_d.txt", "{}");
  dir.write("other.json", "{}");

  const auto items = load_local_submission_packages(dir.path(), testing::quiet_console());
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].file_name, "keystave_submission_b.json");
  EXPECT_EQ(items[1].file_name, "keystave_submission_a.json");
  EXPECT_EQ(items[2].file_name, "keystave_submission_c.json");
  ASSERT_TRUE(items[2].error);
  const std::string text = format_local_submission_package_review(items);
  // Counts traced from `full`: 12.345 minutes prints as 12.3. One of the two sessions has a
  // non-empty `target_text`. Of three key events, only the non-null `press_time` counts as timed.
  // BACKSPACE and CORRECTION make 2 corrections. The empty `session_signals` is not counted.
  // `[{}]` is one feedback record. Booleans print as True and False.
  const std::string expected =
      "LOCAL SUBMISSION PACKAGES\n=========================\n\n"
      "PACKAGE 1\n---------\nFile: keystave_submission_b.json\n"
      "Submission ID: Legacy package\nSchema Version: Legacy\nApp Version: Unknown\n"
      "Created: Unknown\nProfile: Unknown\nCompleted Testing Time: 0 minutes\n"
      "Practice Sessions: 0\nLatest WPM: 0\nAverage WPM: 0\nTotal Error Events: 0\n\n"
      "Raw Lesson Telemetry Included:\n- Lesson session records: 0\n- Lesson-text records: 0\n"
      "- Final typed-text records: 0\n- Individual key events: 0\n"
      "- Key events containing timing data: 0\n- Correction/backspace events: 0\n"
      "- Detailed error records: 0\n- Adaptive signal records: 0\n- Feedback records: 0\n"
      "- Precomputed digraph/trigraph lists: Not included\n\n"
      "Gift Card Info:\n- Wants gift card: False\n- Eligible at submission: False\n"
      "- Reward name: \n- Reward email: \n\n"
      "Optional Testing Context:\n- Formal typing training: \n- Device Type: \n"
      "- Keyboard type: \n- Seating: \n- Assistive equipment: \n"
      "- Assistive equipment notes: \n- Setup notes: \n\n- Future testing interest: \n\n"
      "Saved Feedback Events: 0\nSaved Typing Sessions: 0\n\n\n"
      "PACKAGE 2\n---------\nFile: keystave_submission_a.json\n"
      "Submission ID: id-1\nSchema Version: 1\nApp Version: 0.1.7-beta\n"
      "Created: 2026-01-01 10:00:00\nProfile: Ann\nCompleted Testing Time: 12.3 minutes\n"
      "Practice Sessions: 2\nLatest WPM: 41.5\nAverage WPM: 40.25\nTotal Error Events: 3\n\n"
      "Raw Lesson Telemetry Included:\n- Lesson session records: 2\n- Lesson-text records: 1\n"
      "- Final typed-text records: 1\n- Individual key events: 3\n"
      "- Key events containing timing data: 1\n- Correction/backspace events: 2\n"
      "- Detailed error records: 2\n- Adaptive signal records: 1\n- Feedback records: 1\n"
      "- Precomputed digraph/trigraph lists: Not included\n\n"
      "Gift Card Info:\n- Wants gift card: True\n- Eligible at submission: True\n"
      "- Reward name: Ann\n- Reward email: a@b.c\n\n"
      "Optional Testing Context:\n- Formal typing training: \n- Device Type: Laptop\n"
      "- Keyboard type: \n- Seating: \n- Assistive equipment: \n"
      "- Assistive equipment notes: \n- Setup notes: \n\n- Future testing interest: No thanks\n\n"
      "Saved Feedback Events: 1\nSaved Typing Sessions: 2\n\n\n"
      "PACKAGE 3\n---------\nFile: keystave_submission_c.json\n"
      "Could not read package: " +
      *items[2].error + "\n\n";
  EXPECT_EQ(text, expected);
}

// A package beyond the limit is named with its size and not read; the others around it
// are reviewed as usual. The large ones are sparse files: nothing is written to disk.
TEST(SubmissionReview, PackagesTooLargeToReadAreNamedNotRead) {
  testing::TempDir dir;
  dir.write("keystave_submission_a.json", "{\"submission_id\": \"small\"}");
  const struct {
    const char* name;
    std::uintmax_t size;
    const char* error;
  } cases[] = {
      {"keystave_submission_b.json", SUBMISSION_REVIEW_LIMIT_BYTES + 1,
       "too large to review here: 64 MB"},
      {"keystave_submission_c.json", std::uintmax_t{2} << 30, "too large to review here: 2048 MB"},
  };
  for (const auto& c : cases) {
    // Each file is written as one byte and then extended; its contents are never read.
    dir.write(c.name, "{");
    std::filesystem::resize_file(dir / c.name, c.size);
  }
  const auto items = load_local_submission_packages(dir.path(), testing::quiet_console());
  ASSERT_EQ(items.size(), 3u);
  // The small package is still loaded, here ahead of the two large ones.
  EXPECT_TRUE(items[0].data);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(items[i + 1].file_name, cases[i].name);
    EXPECT_FALSE(items[i + 1].data);
    EXPECT_EQ(items[i + 1].error, cases[i].error);
  }
  EXPECT_NE(format_local_submission_package_review(items).find(
                "File: keystave_submission_c.json\nCould not read package: too large to review "
                "here: 2048 MB\n"),
            std::string::npos);
}

}  // namespace
}  // namespace ks
