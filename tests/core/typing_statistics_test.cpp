/*
 * Checks the statistics helpers against small keystroke and digraph logs built with the testlogs
 * helpers. analyze_digraphs groups digraph timings and keeps the slowest five.
 * calculate_current_session_duration spans the log and records an event when no span can be
 * measured. session_statistics prints a console block and returns five averages. Events go to a
 * RecordingEventLog, so each test can assert exactly which ones were raised.
 */
#include "core/typing_statistics.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "core/session_duration.hpp"
#include "testing/log_builders.hpp"

namespace ks {
namespace {

using testlogs::correction;
using testlogs::digraph;
// A pointer to the helper function, so that it can be called briefly as key(...).
constexpr auto key = &testlogs::keystroke;

TEST(AnalyzeDigraphs, GroupsByExactTextAndKeepsFirstAppearanceOnTies) {
  const Json log = {digraph("th", 0.20), digraph("he", 0.25), digraph("th", 0.30),
                    digraph("Th", 0.10), digraph("xy", nullptr)};
  // "th" averages (0.20 + 0.30) / 2 = 0.25 over 2. "Th" stays separate because matching is
  // case-exact, and "xy" with no time is dropped. "th" precedes "he" at the same average because
  // it appeared first.
  const std::vector<SlowTransition> expected = {{"th", 0.25, 2}, {"he", 0.25, 1}, {"Th", 0.10, 1}};
  EXPECT_EQ(analyze_digraphs(log), expected);
  EXPECT_EQ(dumps(slowest_transitions_to_json(analyze_digraphs(log))[0]),
            R"({"digraph": "th", "average_time": 0.25, "count": 2})");
}

TEST(AnalyzeDigraphs, KeepsTheFiveSlowestAndToleratesEmptyOrOddLogs) {
  Json log = Json::array();
  // Six digraphs ab through fb take 0.1 to 0.6 s; only the slowest five remain, from fb down to
  // bb, so ab is dropped.
  for (int i = 0; i < 6; ++i) log.push_back(digraph(std::string(1, 'a' + i) + "b", 0.1 * (i + 1)));
  const auto slowest = analyze_digraphs(log);
  ASSERT_EQ(slowest.size(), 5u);
  EXPECT_EQ(slowest.front().digraph, "fb");
  EXPECT_EQ(slowest.back().digraph, "bb");
  EXPECT_TRUE(analyze_digraphs(Json::array()).empty());
  // Entries that are not objects are ignored, not treated as errors.
  EXPECT_TRUE(analyze_digraphs(Json::array({1, "x", nullptr})).empty());
}

TEST(SessionDuration, SpansEarliestPressToLatestReleaseIncludingCorrections) {
  RecordingEventLog events;
  // The earliest press is 100.0 and the correction at 103.0 is the latest time, giving a float
  // 3.0; the non-map entry is skipped.
  const Json log = {key("CHARACTER", 100.0, 100.1, nullptr), key("CHARACTER", 100.5, 100.6, 0.4),
                    correction(103.0), "not a map"};
  const Json duration = calculate_current_session_duration(log, events);
  EXPECT_TRUE(duration.is_number_float());
  EXPECT_DOUBLE_EQ(duration.get<double>(), 3.0);
  EXPECT_TRUE(events.events.empty());
}

TEST(SessionDuration, UnmeasurableOrNegativeSpansGiveIntegerZeroAndAnEvent) {
  RecordingEventLog events;
  // Corrections alone give no measurable span. The event's keystroke_count counts the log entries,
  // here 2, and later 0 for the empty log.
  const Json only_corrections = {correction(5.0), correction(6.0)};
  Json d = calculate_current_session_duration(only_corrections, events);
  EXPECT_EQ(dumps(d), "0");
  d = calculate_current_session_duration(Json::array(), events);
  EXPECT_EQ(dumps(d), "0");
  // Json::array: a one-element brace list is the element itself under clang.
  const Json backwards = Json::array({key("CHARACTER", 50.0, 10.0, nullptr)});
  // A release at 10.0 before a press at 50.0 gives a negative span, which becomes integer 0 plus a
  // negative-duration event carrying both times.
  d = calculate_current_session_duration(backwards, events);
  EXPECT_EQ(dumps(d), "0");
  ASSERT_EQ(events.events.size(), 3u);
  EXPECT_EQ(events.events[0].type, "session_duration_missing_timing");
  EXPECT_EQ(dumps(events.events[0].details), R"({"keystroke_count": 2})");
  EXPECT_EQ(dumps(events.events[1].details), R"({"keystroke_count": 0})");
  EXPECT_EQ(events.events[2].type, "session_duration_negative");
  EXPECT_EQ(dumps(events.events[2].details),
            R"({"session_start_time": 50.0, "session_end_time": 10.0})");
}

TEST(SessionStatistics, ThirtyEntriesInTwelveSecondsIsThirtyWpm) {
  Json log = Json::array();
  // Spaces fall at i = 3, 10, 17 and 24, each with flight 0.3. The first entry has no flight.
  for (int i = 0; i < 27; ++i) {
    const double t = 1000.0 + i * 0.4;
    log.push_back(
        key(i % 7 == 3 ? "SPACE" : "CHARACTER", t, t + 0.1, i == 0 ? Json(nullptr) : Json(0.3)));
  }
  log.push_back(key("PUNCTUATION", 1011.5, 1011.6, 0.9));
  log.push_back(correction(1011.9));
  log.push_back(correction(1012.0));
  // Thirty entries from the press at 1000.0 to the correction at 1012.0 span 12 s: 30 / 5 = 6
  // words in 0.2 minutes gives 30 WPM.
  ASSERT_EQ(log.size(), 30u);
  RecordingEventLog events;
  std::ostringstream console;
  const std::vector<double> latencies = {0.5, 0.25};
  const Json stats = to_record(session_statistics(log, latencies, events, console));
  EXPECT_EQ(stats.size(), 5u);
  EXPECT_DOUBLE_EQ(stats["wpm"].get<double>(), 30.0);
  EXPECT_DOUBLE_EQ(stats["avg_space_time"].get<double>(), 0.3);
  EXPECT_DOUBLE_EQ(stats["avg_punctuation_time"].get<double>(), 0.9);
  // The mean of the two given latencies, 0.5 and 0.25, is 0.375.
  EXPECT_DOUBLE_EQ(stats["avg_error_latency"].get<double>(), 0.375);
  // The first 40 characters are the heading block followed by the "C" of "Characters typed", so
  // the character count is printed first.
  EXPECT_EQ(console.str().substr(0, 40), "\nSESSION STATISTICS\n------------------\nC");
  EXPECT_NE(console.str().find("Characters typed: 30\nErrors corrected: 2\n"), std::string::npos);
  EXPECT_NE(console.str().find("WPM: 30.0\n"), std::string::npos);
}

TEST(SessionStatistics, EmptyLogGivesZerosIntegerWpmAndTheDurationEvent) {
  RecordingEventLog events;
  std::ostringstream console;
  const Json stats = to_record(session_statistics(Json::array(), {}, events, console));
  // With an empty log, WPM is integer 0 while the other fields are float 0.0, and only the
  // duration's missing-timing event is raised.
  EXPECT_EQ(dumps(stats),
            R"({"wpm": 0, "avg_flight": 0.0, "avg_space_time": 0.0, "avg_punctuation_time": 0.0, )"
            R"("avg_error_latency": 0.0})");
  ASSERT_EQ(events.events.size(), 1u);
  EXPECT_EQ(events.events[0].type, "session_duration_missing_timing");
  EXPECT_NE(console.str().find("WPM: 0\n"), std::string::npos);
}

TEST(UserBaselines, MeanOfTheNamedListOrZero) {
  UserBaselines b;
  b.space_time = {0.2, 0};
  // The mean of 0.2 and 0 is 0.1; an empty or unknown list gives 0.
  EXPECT_DOUBLE_EQ(get_user_baseline(b, "space_time"), 0.1);
  EXPECT_EQ(get_user_baseline(b, "flight_time"), 0);
  EXPECT_EQ(get_user_baseline(b, "no_such_list"), 0);
}

}  // namespace
}  // namespace ks
