/*
 * Tests how sessions from typing_sessions.json become a profile's performance summary and its
 * printed text. The `session` helper builds records with chosen keystroke counts, duration,
 * pressure, cleanliness and error count. The fixture writes them as JSON lines into a temporary
 * folder and summarizes one profile with a captured console. The checks cover per-session WPM, the
 * zero summary, file order, label matching, the Guest default, rounding and read failures.
 */
#include "records/summary_performance.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "records/session_store.hpp"
#include "support/files.hpp"
#include "testing/console_capture.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

// A session record with n keystroke entries, lasting `seconds`.
Json session(const std::string& user, std::size_t keystrokes, Json seconds,
             const char* pressure = "low", bool clean = true, std::size_t errors = 0) {
  Json r = Json::object();
  r["timestamp"] = 1.7e9;
  // An empty user leaves the `user` key out, so the record takes the reader's default owner.
  if (!user.empty()) r["user"] = user;
  r["completed_clean"] = clean;
  r["error_pressure"] = pressure;
  r["error_events"] = Json::array();
  for (std::size_t i = 0; i < errors; ++i)
    r["error_events"].push_back({{"error_type", "wrong_key"}});
  r["session_duration"] = seconds;
  r["keystrokes"] = Json::array();
  for (std::size_t i = 0; i < keystrokes; ++i) r["keystrokes"].push_back({{"key", "a"}});
  return r;
}

class PerformanceSummaryTest : public ::testing::Test {
 protected:
  void write(const std::vector<Json>& records) {
    std::string text;
    for (const Json& r : records) text += dumps(r) + "\n";
    dir.write("typing_sessions.json", text);
  }
  Json summary(const std::string& profile) {
    return get_performance_summary_for_profile(dir.path(), profile, console);
  }
  testing::TempDir dir;
  testing::ConsoleCapture console;
};

// WPM is (keystrokes / 5) / (seconds / 60), so 50 keys in 60 s give 10. No keys, or a duration
// that is zero, negative, a string or null, give 0.
TEST(SessionWpm, FromKeystrokesAndDuration) {
  struct Case {
    std::size_t keystrokes;
    Json seconds;
    double wpm;
  };
  const std::vector<Case> cases = {
      {50, 60, 10.0},  {50, 60.0, 10.0},   {150, 60, 30.0},
      {50, 0, 0.0},    {50, -3.5, 0.0},    {0, 60, 0.0},
      {50, "60", 0.0}, {50, nullptr, 0.0}, {45, 27.25, (45 / 5.0) / (27.25 / 60.0)},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(calculate_wpm_from_saved_session(session("Ana", c.keystrokes, c.seconds)),
                     c.wpm)
        << c.keystrokes << " " << dumps(c.seconds);
  }
  Json no_duration = session("Ana", 50, 60);
  no_duration.erase("session_duration");
  EXPECT_EQ(calculate_wpm_from_saved_session(no_duration), 0.0);
}

// With no matching sessions, every field is an integer 0 except `total_testing_minutes` (0.0), and
// the keys keep this order.
TEST_F(PerformanceSummaryTest, ProfileWithoutSessions) {
  write({session("Other", 50, 60)});
  const Json s = summary("Ana");
  EXPECT_EQ(dumps(s),
            R"({"profile_name": "Ana", "session_count": 0, "total_testing_seconds": 0, )"
            R"("total_testing_minutes": 0.0, "first_wpm": 0, "latest_wpm": 0, "average_wpm": 0, )"
            R"("best_wpm": 0, "wpm_change": 0, "total_error_events": 0, )"
            R"("average_errors_per_session": 0, "completed_clean_count": 0, )"
            R"("high_pressure_sessions": 0, "medium_pressure_sessions": 0, )"
            R"("low_pressure_sessions": 0})");
  EXPECT_EQ(format_performance_summary(summary("Ana")),
            "TESTING PERFORMANCE SUMMARY\n"
            "---------------------------\n"
            "Profile: Ana\n"
            "Completed Testing Time: 0.0 minutes\n"
            "Practice Sessions: 0\n"
            "Gift Card Eligibility: Not yet eligible (10.0 more minutes needed)\n"
            "\n"
            "WPM SUMMARY\n"
            "-----------\n"
            "First Session WPM: 0\n"
            "Latest Session WPM: 0\n"
            "Average WPM: 0\n"
            "Best WPM: 0\n"
            "Change from First to Latest: 0\n"
            "\n"
            "ERROR SUMMARY\n"
            "-------------\n"
            "Total Error Events: 0\n"
            "Average Errors Per Session: 0\n"
            "Cleanly Completed Sessions: 0\n"
            "Low Pressure Sessions: 0\n"
            "Medium Pressure Sessions: 0\n"
            "High Pressure Sessions: 0");
}

TEST_F(PerformanceSummaryTest, MissingFileGivesTheSameZeroSummary) {
  // A missing file gives the same summary as one with no matching sessions, down to the integer
  // and float types.
  const Json s = summary("Guest");
  EXPECT_EQ(s["session_count"], 0);
  EXPECT_TRUE(s["total_testing_minutes"].is_number_float());
  EXPECT_TRUE(s["first_wpm"].is_number_integer());
}

TEST_F(PerformanceSummaryTest, WpmFieldsFollowFileOrderAndSkipZeroSpeeds) {
  // The per-session speeds are 30, 0 and 20. Skipping the zero gives first 30, latest 20, average
  // 25 and change -10, but all three sessions count for time (120 s) and errors (3 / 3 = 1.0).
  write({session("Ana", 150, 60), session("Ana", 80, 0, "medium", false, 3),
         session("Ana", 100, 60)});
  const Json s = summary("Ana");
  EXPECT_EQ(s["session_count"], 3);
  EXPECT_EQ(dumps(s["total_testing_seconds"]), "120");
  EXPECT_EQ(dumps(s["total_testing_minutes"]), "2.0");
  EXPECT_EQ(dumps(s["first_wpm"]), "30.0");
  EXPECT_EQ(dumps(s["latest_wpm"]), "20.0");
  EXPECT_EQ(dumps(s["average_wpm"]), "25.0");
  EXPECT_EQ(dumps(s["best_wpm"]), "30.0");
  EXPECT_EQ(dumps(s["wpm_change"]), "-10.0");
  EXPECT_EQ(s["total_error_events"], 3);
  EXPECT_EQ(dumps(s["average_errors_per_session"]), "1.0");  // the zero-speed session counts here
  EXPECT_EQ(s["completed_clean_count"], 2);
}

TEST_F(PerformanceSummaryTest, PressureCountsOnlyExactLowerCaseLabels) {
  // Only exact lowercase labels count, so "High" and "LOW" fall into no bucket.
  write({session("Ana", 5, 6, "high"), session("Ana", 5, 6, "High"), session("Ana", 5, 6, "medium"),
         session("Ana", 5, 6, "low"), session("Ana", 5, 6, "LOW"), session("Ana", 5, 6, "low")});
  const Json s = summary("Ana");
  EXPECT_EQ(s["high_pressure_sessions"], 1);
  EXPECT_EQ(s["medium_pressure_sessions"], 1);
  EXPECT_EQ(s["low_pressure_sessions"], 2);
}

TEST_F(PerformanceSummaryTest, RecordsWithoutUserBelongToGuest) {
  // The record without a user counts for "Guest" along with the explicit one; names are
  // case-sensitive, so "guest" is a separate profile.
  write({session("", 50, 60), session("Guest", 50, 60), session("guest", 50, 60)});
  EXPECT_EQ(summary("Guest")["session_count"], 2);
  EXPECT_EQ(summary("guest")["session_count"], 1);
}

TEST_F(PerformanceSummaryTest, RoundingIsHalfToEvenOnTheStoredValue) {
  // 1 error over 8 sessions is 0.125: half to even gives 0.12.
  std::vector<Json> records(7, session("Ana", 5, 6));
  // Seven clean sessions plus one with a single error make the eight sessions of the case above.
  records.push_back(session("Ana", 5, 6, "low", true, 1));
  write(records);
  EXPECT_EQ(dumps(summary("Ana")["average_errors_per_session"]), "0.12");
}

TEST_F(PerformanceSummaryTest, FloatDurationsMakeAFloatTotal) {
  // 30 + 30.5 + 1 = 61.5 s, which is 1.025 minutes; one float duration makes the whole total a
  // float.
  write({session("Ana", 5, 30), session("Ana", 5, 30.5), session("Ana", 5, 1)});
  const Json s = summary("Ana");
  EXPECT_EQ(dumps(s["total_testing_seconds"]), "61.5");
  EXPECT_EQ(dumps(s["total_testing_minutes"]), "1.025");
}

TEST_F(PerformanceSummaryTest, TextOfAnEligibleProfile) {
  // 400 keys over 360 s give 13.33 WPM and 300 over 240.6 s give 14.96. These print as 13.3, 15.0,
  // average 14.1 and change 1.6. The 600.6 s total is 10.01 minutes, which prints as 10.0 and is
  // eligible. Errors are 7 / 2 = 3.5.
  write(
      {session("Ana", 400, 360, "medium", true, 2), session("Ana", 300, 240.6, "high", false, 5)});
  EXPECT_EQ(format_performance_summary(summary("Ana")),
            "TESTING PERFORMANCE SUMMARY\n"
            "---------------------------\n"
            "Profile: Ana\n"
            "Completed Testing Time: 10.0 minutes\n"
            "Practice Sessions: 2\n"
            "Gift Card Eligibility: Eligible\n"
            "\n"
            "WPM SUMMARY\n"
            "-----------\n"
            "First Session WPM: 13.3\n"
            "Latest Session WPM: 15.0\n"
            "Average WPM: 14.1\n"
            "Best WPM: 15.0\n"
            "Change from First to Latest: 1.6\n"
            "\n"
            "ERROR SUMMARY\n"
            "-------------\n"
            "Total Error Events: 7\n"
            "Average Errors Per Session: 3.5\n"
            "Cleanly Completed Sessions: 1\n"
            "Low Pressure Sessions: 0\n"
            "Medium Pressure Sessions: 1\n"
            "High Pressure Sessions: 1");
}

TEST_F(PerformanceSummaryTest, AlmostTenMinutesIsNotYetEligible) {
  // 597 s is 9.95 minutes, printed as 9.9. The remaining 0.05 minutes prints as 0.1, so the needed
  // amount is not 10 minus the printed time.
  write({session("Ana", 5, 597)});  // 9.95 minutes
  const std::string text = format_performance_summary(summary("Ana"));
  EXPECT_NE(text.find("Completed Testing Time: 9.9 minutes\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Gift Card Eligibility: Not yet eligible (0.1 more minutes needed)"),
            std::string::npos)
      << text;
}

TEST_F(PerformanceSummaryTest, UnreadableFileReadsAsEmptyInTheAppAndFailsExplicitly) {
  // A folder in place of the file makes reading fail.
  std::filesystem::create_directory(sessions_file_path(dir.path()));
  const Json s = summary("Ana");
  const auto count =
      count_sessions_for_profile_in_file(sessions_file_path(dir.path()), "Ana", console);
  EXPECT_EQ(s["session_count"], 0);
  EXPECT_EQ(count, 0u);
  const std::string text = console.text();
  EXPECT_EQ(text.rfind("Could not read typing_sessions.json: ", 0), 0u) << text;
  // The two lenient readers each log one line and return zero, while the strict
  // `get_performance_summary_from_file` throws FileError.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
  EXPECT_THROW(get_performance_summary_from_file(sessions_file_path(dir.path()), "Ana"), FileError);
}

}  // namespace
}  // namespace ks
