/*
 * Checks the current-profile summary. For one user it takes counters and quick feedback from the
 * stats JSON and baseline fields from the baselines JSON, and it counts that user's lines in the
 * sessions and feedback files of a temporary folder. The result is a JSON object that
 * format_profile_summary turns into labeled lines. A fixture rebuilds the sources on each call, so
 * tests fill stats and baselines first. A last test checks that marking a submission stores an id
 * and a local time under the user and calls the save callback.
 */
#include "records/summary_profile.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "records/feedback_events.hpp"
#include "records/session_store.hpp"
#include "testing/console_capture.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

class ProfileSummaryTest : public ::testing::Test {
 protected:
  // Built at each call so it sees what the test body put into stats and baselines. The null
  // session-count callback leaves the count to the sessions file, as the second test shows.
  ProfileSummarySources sources(const std::string& user) {
    return {dir.path(), user, stats, baselines, nullptr, console};
  }
  testing::TempDir dir;
  Json stats = Json::object();
  Json baselines = Json::object();
  testing::ConsoleCapture console;
};

// An unknown user with no files gives zero counters, an empty quick_feedback object and null
// baseline fields. Both forms are compared whole, the text down to its spacing.
TEST_F(ProfileSummaryTest, NewProfileHasZerosAndNoBaseline) {
  const Json s = get_current_profile_summary(sources("Ana"));
  EXPECT_EQ(dumps(s),
            R"({"user": "Ana", "session_count": 0, "feedback_events": 0, "total_keys_pressed": 0, )"
            R"("completed_characters": 0, "total_backspaces": 0, "backspaces_per_100_chars": 0, )"
            R"("quick_feedback": {}, "baseline_wpm": null, "baseline_errors": null, )"
            R"("baseline_error_pressure": null, "baseline_prompts_completed": null})");
  EXPECT_EQ(format_profile_summary(get_current_profile_summary(sources("Ana"))),
            "User: Ana\n"
            "Sessions: 0\n"
            "Feedback Events: 0\n"
            "Total Keys Pressed: 0\n"
            "Completed Characters: 0\n"
            "Total Backspaces: 0\n"
            "Backspaces / 100 chars: 0\n"
            "Baseline: Not Completed\n"
            "Baseline Pressure:  Not measured");
}

// Of the four session lines only Ana's two count; Bob's line and the unparsable one do not. Of the
// feedback lines, the one without a user is not Ana's. Bob's stats stay out of her summary.
TEST_F(ProfileSummaryTest, CountersBaselineAndFilesOfTheCurrentProfile) {
  stats["Ana"] = {{"total_keys_pressed", 530},
                  {"total_backspaces", 12},
                  {"completed_characters", 400},
                  {"quick_feedback", {{"too_hard", 2}}}};
  stats["Bob"] = {{"total_keys_pressed", 9}};
  baselines["Ana"] = {{"baseline_wpm", 42.5},
                      {"avg_flight", 0.1812},
                      {"baseline_errors", 3},
                      {"baseline_error_pressure", "medium"},
                      {"baseline_prompts_completed", 3},
                      {"completed_at", 1.7e9}};
  dir.write("typing_sessions.json",
            "{\"user\": \"Ana\"}\n{\"user\": \"Bob\"}\n{\"user\": \"Ana\"}\nbroken\n");
  dir.write("feedback_log.json", "{\"user\": \"Ana\"}\n{}\n{\"user\": \"Ana\"}\n");
  const Json s = get_current_profile_summary(sources("Ana"));
  EXPECT_EQ(s["session_count"], 2);
  EXPECT_EQ(s["feedback_events"], 2);
  // 12 backspaces over 400 completed characters: 12 / 400 * 100 = 3.0, kept as a floating value.
  EXPECT_EQ(dumps(s["backspaces_per_100_chars"]), "3.0");
  EXPECT_EQ(dumps(s["quick_feedback"]), R"({"too_hard": 2})");
  EXPECT_EQ(format_profile_summary(get_current_profile_summary(sources("Ana"))),
            "User: Ana\n"
            "Sessions: 2\n"
            "Feedback Events: 2\n"
            "Total Keys Pressed: 530\n"
            "Completed Characters: 400\n"
            "Total Backspaces: 12\n"
            "Backspaces / 100 chars: 3.0\n"
            "Baseline: 42.5 WPM\n"
            "Baseline Pressure: Medium");
}

// A given callback overrides the file count: for "Ana", 3 characters * 10 = 30.
TEST_F(ProfileSummaryTest, SessionCountComesFromTheProfilesCallbackWhenGiven) {
  ProfileSummarySources with_count{
      dir.path(),
      "Ana",
      stats,
      baselines,
      [](const std::string& name) { return static_cast<long long>(name.size()) * 10; },
      console};
  EXPECT_EQ(get_current_profile_summary(with_count)["session_count"], 30);
}

// Missing baseline keys turn into nulls. The text still shows the speed but says the pressure was
// not measured.
TEST_F(ProfileSummaryTest, BaselineRecordWithMissingKeysGivesNulls) {
  baselines["Ana"] = {{"baseline_wpm", 38.0}};
  const Json s = get_current_profile_summary(sources("Ana"));
  EXPECT_EQ(s["baseline_wpm"], 38.0);
  EXPECT_TRUE(s["baseline_error_pressure"].is_null());
  EXPECT_NE(format_profile_summary(get_current_profile_summary(sources("Ana")))
                .find("Baseline: 38.0 WPM\n"
                      "Baseline Pressure:  Not measured"),
            std::string::npos);
}

// rfind at position 0 checks only that the console text starts with a blank line, the heading and
// the summary indented by four spaces.
TEST_F(ProfileSummaryTest, PrintWritesTheHeadingAndTheSummary) {
  print_current_profile_summary(sources("Ana"));
  EXPECT_EQ(console.text().rfind("\nCURRENT PROFILE SUMMARY:\n{\n    \"user\": \"Ana\",", 0), 0u)
      << console.text();
}

// Existing counters are kept, and a user not yet in stats gets a new entry. The time comes from
// the fake clock in local format, and the save callback runs once per call.
TEST(MarkSuccessfulSubmission, StoresIdAndLocalTimeThenSaves) {
  Json stats = {{"Ana", {{"total_keys_pressed", 4}}}};
  FakeClock clock(1'700'000'000.0);
  int saves = 0;
  mark_successful_submission_for_current_user(stats, "Ana", "id-1", clock, [&] { ++saves; });
  mark_successful_submission_for_current_user(stats, "New", "id-2", clock, [&] { ++saves; });
  EXPECT_EQ(saves, 2);
  EXPECT_EQ(stats["Ana"]["total_keys_pressed"], 4);
  EXPECT_EQ(stats["Ana"]["last_successful_submission_id"], "id-1");
  EXPECT_EQ(stats["Ana"]["last_successful_submission_time"],
            format_local_time(1'700'000'000.0, "%Y-%m-%d %H:%M:%S"));
  EXPECT_EQ(dumps(stats["New"]).rfind(R"({"last_successful_submission_id": "id-2", )", 0), 0u);
}

}  // namespace
}  // namespace ks
