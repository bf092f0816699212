/*
 * Checks the pieces of build_pattern_history_summary and the summary it builds. That means the
 * weighted average, the confidence and uncertainty labels from the total sample count, and the
 * current-vs-recent trend. It also covers merging a current summary with saved summaries, whose
 * items come newest first. The eight newest saved sessions form the recent window whether or not
 * they hold evidence. Up to 50 sessions form the long-term view. Values that are not finite, or
 * that sit in shapes that are not objects, are read as missing instead of spreading into the
 * output.
 */
#include "engine/pattern_history.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "testing/log_builders.hpp"

namespace ks {
namespace {

using testlogs::PatternSpec;
using testlogs::summary_of;

std::vector<PatternHistoryItem> items_of(const std::vector<Json>& summaries) {
  std::vector<PatternHistoryItem> items;
  // Every item gets timestamp 1.0, and its quality is taken from the summary's own
  // session_quality.
  for (const Json& s : summaries) items.push_back({1.0, s["session_quality"], s});
  return items;
}

TEST(PatternHistory, WeightedAverageIgnoresMissingValuesAndNonPositiveWeights) {
  const std::vector<WeightedValue> values = {{0.2, 2.0},  {0.5, 0.0},          {std::nullopt, 3.0},
                                             {0.4, -1.0}, {0.3, std::nullopt}, {0.5, 2.0}};
  // The valid pairs are (0.2, 2) and (0.5, 2), so (0.4 + 1.0) / 4 = 0.35. Zero or negative weights
  // and a missing value or weight are skipped.
  EXPECT_DOUBLE_EQ(*calculate_weighted_average_value(values), 0.35);
  // When every pair is skipped, the result is nullopt rather than a division by zero.
  EXPECT_EQ(calculate_weighted_average_value(std::vector<WeightedValue>{{0.2, 0.0}}), std::nullopt);
  EXPECT_EQ(calculate_weighted_average_value({}), std::nullopt);
}

TEST(PatternHistory, LabelsFromTheTotalCount) {
  struct Case {
    double total;
    const char* confidence;
    const char* uncertainty;
  };
  // The bands are 0 none; 1–3 very_low; 4–9 low; 10–19 medium; 20 and above high. Uncertainty
  // falls from high to low as the total rises.
  for (const Case& c : std::vector<Case>{{0, "none", "unknown"},
                                         {1, "very_low", "high"},
                                         {3, "very_low", "high"},
                                         {4, "low", "high"},
                                         {9, "low", "high"},
                                         {10, "medium", "medium"},
                                         {19, "medium", "medium"},
                                         {20, "high", "low"}}) {
    EXPECT_EQ(get_history_confidence_label(c.total), c.confidence) << c.total;
    EXPECT_EQ(get_history_uncertainty_label(c.total), c.uncertainty) << c.total;
  }
}

TEST(PatternHistory, TrendNeedsEvidenceAndUsesAFifteenPercentBand) {
  // The arguments are current, recent, current count and recent count. (0.3 − 0.2) / 0.2 = 0.5
  // exceeds the 0.15 band.
  EXPECT_EQ(calculate_pattern_history_trend(0.3, 0.2, 2, 4), "slower_than_recent");
  EXPECT_EQ(calculate_pattern_history_trend(0.1, 0.2, 2, 4), "faster_than_recent");
  EXPECT_EQ(calculate_pattern_history_trend(0.23, 0.2, 2, 4), "similar_to_recent");  // exactly 0.15
  EXPECT_EQ(calculate_pattern_history_trend(0.17, 0.2, 2, 4),
            "similar_to_recent");  // exactly -0.15
  // A trend needs at least 2 current and 4 recent samples. Either count below that gives
  // "unknown".
  EXPECT_EQ(calculate_pattern_history_trend(0.3, 0.2, 1, 4), "unknown");
  EXPECT_EQ(calculate_pattern_history_trend(0.3, 0.2, 2, 3), "unknown");
  EXPECT_EQ(calculate_pattern_history_trend(std::nullopt, 0.2, 2, 4), "unknown");
  EXPECT_EQ(calculate_pattern_history_trend(0.3, std::nullopt, 2, 4), "unknown");
  // A recent estimate of zero gives "unknown", which avoids dividing by it.
  EXPECT_EQ(calculate_pattern_history_trend(0.3, 0.0, 2, 4), "unknown");
}

TEST(PatternHistory, FirstSentenceOfANewProfile) {
  const Json current = summary_of({{"th", 0.2, 4}});
  // With no saved sessions, both history estimates are null and two notes explain the missing
  // evidence. The session limits are reported even though they go unused.
  EXPECT_EQ(
      dumps(build_pattern_history_summary(current, std::vector<PatternHistoryItem>{})),
      R"({"model_version": "pattern_history_v1", )"
      R"("source": "saved_pattern_summaries_plus_current_session", )"
      R"("current_pattern_summary_version": "pattern_summary_v1", )"
      R"("historical_session_count": 0, "recent_session_limit": 8, )"
      R"("max_sessions_checked": 50, "pattern_count": 1, "patterns": {"th": )"
      R"({"pattern_id": "th", "pattern_type": "digraph", "current_session_estimate": 0.2, )"
      R"("recent_estimate": null, "long_term_estimate": null, )"
      R"("current_effective_sample_count": 4, "recent_effective_sample_count": 0, )"
      R"("long_term_effective_sample_count": 0, "total_effective_sample_count": 4, )"
      R"("current_confidence": "low", "history_confidence": "low", "uncertainty": "high", )"
      R"("current_vs_recent_trend": "unknown", "recent_session_count": 0, )"
      R"("long_term_session_count": 0, "notes": ["No usable historical timing samples yet.", )"
      R"("Not enough evidence for a current-vs-recent trend."]}}})");
}

// A saved estimate or count that is not finite (Infinity, NaN, read from a file) counts
// as missing, so it never spreads into the history of the next record.
TEST(PatternHistory, NonFiniteSavedValuesAreNotNumbers) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const auto& [key, bad] :
       std::vector<std::pair<std::string, double>>{{"median_flight_time", inf},
                                                   {"median_flight_time", nan},
                                                   {"effective_sample_count", inf},
                                                   {"effective_sample_count", nan}}) {
    Json damaged = summary_of({{"th", 0.4, 2}});
    damaged["patterns"]["th"][key] = bad;
    // The damaged summary is the newest item, and the whole entry drops out. Only the 0.3 session
    // is left in both the recent and long-term views.
    const Json history = build_pattern_history_summary(
        summary_of({{"th", 0.2, 2}}), items_of({damaged, summary_of({{"th", 0.3, 2}})}));
    const Json& entry = history["patterns"]["th"];
    EXPECT_EQ(entry["recent_estimate"], 0.3) << key;
    EXPECT_EQ(entry["long_term_session_count"], 1) << key;
    EXPECT_EQ(dumps(history).find("Infinity"), std::string::npos) << key;
    EXPECT_EQ(dumps(history).find("NaN"), std::string::npos) << key;
  }
}

TEST(PatternHistory, PatternOnlyInSavedSessions) {
  const Json older = summary_of({{"the", 0.4, 2}});
  Json newer = summary_of({{"the", 0.3, 2}});
  newer["patterns"]["the"]["pattern_type"] = "pattern";  // the newest contributor names the type
  // The newer 0.3 and older 0.4 have equal weights of 2, so the recent estimate is 0.35. The
  // pattern has no current data, so its current fields stay empty.
  const Json history =
      build_pattern_history_summary(summary_of({{"ab", 0.2, 1}}), items_of({newer, older}));
  const Json& entry = history["patterns"]["the"];
  EXPECT_EQ(history["historical_session_count"], 2);
  EXPECT_EQ(entry["pattern_type"], "pattern");
  EXPECT_TRUE(entry["current_session_estimate"].is_null());
  EXPECT_EQ(entry["current_effective_sample_count"], 0);
  EXPECT_EQ(entry["current_confidence"], "none");
  EXPECT_EQ(entry["recent_estimate"], 0.35);
  EXPECT_EQ(entry["long_term_session_count"], 2);
  EXPECT_EQ(entry["notes"][0], "No usable current-session timing sample.");
}

TEST(PatternHistory, UnusableSessionsStillOccupyRecentPlaces) {
  // The eight newest summaries have zero samples. They fill the recent window, so recent stays
  // null even though older sessions have data.
  std::vector<Json> summaries(8, summary_of({{"ab", 0.9, 0}}));  // newest eight: no evidence
  summaries.push_back(summary_of({{"ab", 0.2, 5}}));
  summaries.push_back(summary_of({{"ab", 0.4, 5}, {"cd", nullptr, 3}}));
  // Long-term is (0.2·5 + 0.4·5) / 10 = 0.3. Only the two sessions with evidence count as
  // long-term sessions, while all 10 count as historical.
  const Json history = build_pattern_history_summary(summary_of({}), items_of(summaries));
  EXPECT_EQ(history["historical_session_count"], 10);
  EXPECT_EQ(history["pattern_count"], 1);  // "cd" had no estimate, so it never contributed
  const Json& entry = history["patterns"]["ab"];
  EXPECT_TRUE(entry["recent_estimate"].is_null());
  EXPECT_EQ(entry["recent_effective_sample_count"], 0);
  EXPECT_EQ(entry["recent_session_count"], 0);
  EXPECT_EQ(entry["long_term_estimate"], 0.3);
  EXPECT_EQ(entry["long_term_effective_sample_count"], 10);
  EXPECT_EQ(entry["long_term_session_count"], 2);
}

TEST(PatternHistory, PatternsInAscendingIdOrderAndAtMostMaxSessionsUsed) {
  std::vector<Json> summaries(60, summary_of({{"zz", 0.2, 1}}));
  // Ids come out in byte order, so the uppercase "Za" comes before "ab". Of the 60 saved sessions,
  // only 50 are used, which gives 50 long-term samples.
  const Json history = build_pattern_history_summary(
      summary_of({{"ob", 0.2, 1}, {"Za", 0.2, 1}, {"ab", 0.2, 1}}), items_of(summaries));
  std::vector<std::string> ids;
  for (const auto& [id, entry] : history["patterns"].items()) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<std::string>{"Za", "ab", "ob", "zz"}));
  EXPECT_EQ(history["historical_session_count"], 50);
  EXPECT_EQ(history["patterns"]["zz"]["long_term_effective_sample_count"], 50);
}

TEST(PatternHistory, FloatCountsStayFloatsAndOddShapesReadAsEmpty) {
  // 2.5 + 2 gives 4.5, which stays a float. An integer sum stays an integer and dumps as "2".
  const Json history = build_pattern_history_summary(summary_of({{"ab", 0.2, 2.5}}),
                                                     items_of({summary_of({{"ab", 0.2, 2}})}));
  EXPECT_EQ(dumps(history["patterns"]["ab"]["total_effective_sample_count"]), "4.5");
  EXPECT_EQ(dumps(history["patterns"]["ab"]["long_term_effective_sample_count"]), "2");
  // A summary that is not an object gives no patterns and a null version.
  const Json odd = build_pattern_history_summary(Json("not a summary"), items_of({}));
  EXPECT_EQ(odd["pattern_count"], 0);
  EXPECT_TRUE(odd["current_pattern_summary_version"].is_null());
}

}  // namespace
}  // namespace ks
