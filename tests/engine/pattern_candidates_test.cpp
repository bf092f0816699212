/*
 * Checks how build_pattern_candidates turns a pattern history summary into a ranked list of at
 * most five candidates, covering candidate type, priority score, slowdown ratio and reason codes.
 * Histories come either from build_pattern_history_summary over synthetic sessions or from
 * hand-built entries, which allows exact values to be set. In the cases shown, the slowdown ratio
 * is (current − comparison) / comparison. It compares against the recent estimate when one exists
 * and against the long-term estimate otherwise. Whole outputs are compared as dumped strings, so
 * the key order and number formatting are fixed as well.
 */
#include "engine/pattern_candidates.hpp"

#include <gtest/gtest.h>

#include "engine/pattern_history.hpp"
#include "testing/log_builders.hpp"

namespace ks {
namespace {

using testlogs::summary_of;

// Builds `times` identical history items, each with timestamp 1.0 and quality "good". The fill
// constructor copies one item, so every copy points at the same shared summary.
std::vector<PatternHistoryItem> repeated(const Json& summary, int times) {
  return std::vector<PatternHistoryItem>(
      static_cast<std::size_t>(times),
      PatternHistoryItem{1.0, "good", std::make_shared<const Json>(summary)});
}

// A history entry as build_pattern_history_summary writes it, with chosen values.
Json history_entry(const std::string& id, double total, const Json& current) {
  // The two labels follow the thresholds the history labels use: a total of 10 or more gives
  // "medium"/"medium", and anything less gives "low"/"high". The current confidence is always
  // "medium", whatever the counts.
  return {{"pattern_id", id},
          {"pattern_type", "digraph"},
          {"current_session_estimate", current},
          {"recent_estimate", nullptr},
          {"long_term_estimate", nullptr},
          {"current_effective_sample_count", total},
          {"recent_effective_sample_count", 0},
          {"long_term_effective_sample_count", 0},
          {"total_effective_sample_count", total},
          {"current_confidence", "medium"},
          {"history_confidence", total >= 10 ? "medium" : "low"},
          {"uncertainty", total >= 10 ? "medium" : "high"},
          {"current_vs_recent_trend", "unknown"},
          {"recent_session_count", 0},
          {"long_term_session_count", 0},
          {"notes", Json::array()}};
}

Json history_of(const std::vector<Json>& entries) {
  // Keys the patterns by their pattern_id, so an entry with a repeated id replaces the earlier
  // one.
  Json patterns = Json::object();
  for (const Json& e : entries) patterns[e["pattern_id"].get<std::string>()] = e;
  return {{"model_version", "pattern_history_v1"}, {"patterns", patterns}};
}

std::vector<std::string> candidate_ids(const Json& candidates) {
  std::vector<std::string> ids;
  // Keeps candidate order, which is the ranking the tests assert.
  for (const Json& c : candidates["candidates"]) ids.push_back(c["pattern_id"]);
  return ids;
}

TEST(PatternCandidates, FirstSentenceCandidateScoresOnePointThreeThreeThree) {
  // With no saved sessions, only the current estimate exists, so the trend is "unknown" and the
  // slowdown ratio is null. The only reason is the four current samples, and the type stays
  // "watch_pattern".
  const Json history = build_pattern_history_summary(summary_of({{"th", 0.2, 4}}),
                                                     std::vector<PatternHistoryItem>{});
  EXPECT_EQ(dumps(build_pattern_candidates(history)),
            R"({"model_version": "pattern_candidates_v1", "source": "pattern_history_v1", )"
            R"("candidate_count": 1, "candidate_limit": 5, "typical_pattern_estimate": 0.2, )"
            R"("candidates": [{"pattern_id": "th", "pattern_type": "digraph", )"
            R"("candidate_type": "watch_pattern", "priority_score": 1.333, )"
            R"("history_confidence": "low", "uncertainty": "high", )"
            R"("current_vs_recent_trend": "unknown", "current_session_estimate": 0.2, )"
            R"("recent_estimate": null, "long_term_estimate": null, "slowdown_ratio": null, )"
            R"("current_effective_sample_count": 4, "recent_effective_sample_count": 0, )"
            R"("long_term_effective_sample_count": 0, "total_effective_sample_count": 4, )"
            R"("recent_session_count": 0, "long_term_session_count": 0, )"
            R"("reason_codes": ["usable_current_session_samples"]}]})");
}

TEST(PatternCandidates, WorkedExampleScoresTenPointEightThreeThree) {
  // "qu" (current only, too little evidence to be a candidate) brings the typical estimate to 0.25.
  const Json current = summary_of({{"th", 0.30, 3}, {"qu", 0.30, 1}});
  // Eight saved sessions of "th" at 0.20 with 2 samples each give recent and long-term estimates
  // of 0.2 over 16 samples. The total of 19 is the 3 current samples plus the 16 long-term ones.
  const Json history =
      build_pattern_history_summary(current, repeated(summary_of({{"th", 0.20, 2}}), 8));
  const Json& th = history["patterns"]["th"];
  EXPECT_EQ(th["recent_estimate"], 0.2);
  EXPECT_EQ(th["long_term_estimate"], 0.2);
  EXPECT_EQ(th["total_effective_sample_count"], 19);
  EXPECT_EQ(th["current_vs_recent_trend"], "slower_than_recent");
  // The slowdown ratio is (0.3 − 0.2) / 0.2 = 0.5. Together with the "slower_than_recent" trend,
  // this makes th a "current_slowdown_pattern".
  const Json candidates = build_pattern_candidates(history);
  EXPECT_EQ(candidates["typical_pattern_estimate"], 0.25);
  ASSERT_EQ(candidates["candidate_count"], 1);
  EXPECT_EQ(dumps(candidates["candidates"][0]),
            R"({"pattern_id": "th", "pattern_type": "digraph", )"
            R"("candidate_type": "current_slowdown_pattern", "priority_score": 10.833, )"
            R"("history_confidence": "medium", "uncertainty": "medium", )"
            R"("current_vs_recent_trend": "slower_than_recent", "current_session_estimate": 0.3, )"
            R"("recent_estimate": 0.2, "long_term_estimate": 0.2, "slowdown_ratio": 0.5, )"
            R"("current_effective_sample_count": 3, "recent_effective_sample_count": 16, )"
            R"("long_term_effective_sample_count": 16, "total_effective_sample_count": 19, )"
            R"("recent_session_count": 8, "long_term_session_count": 8, "reason_codes": )"
            R"(["usable_current_session_samples", "usable_recent_samples", )"
            R"("usable_long_term_samples", "current_session_slower_than_recent_history", )"
            R"("current_estimate_slow_than_recent", "appeared_in_multiple_historical_sessions", )"
            R"("appeared_in_multiple_historical_sessions"]})");
}

TEST(PatternCandidates, FasterTrendCodeKeepsItsBlank) {
  // Two saved sessions of 2 samples each give 4 recent samples, just enough for a trend. The ratio
  // (0.10 − 0.20) / 0.20 = −0.5 is negative, so the type stays "watch_pattern".
  const Json history = build_pattern_history_summary(summary_of({{"th", 0.10, 3}}),
                                                     repeated(summary_of({{"th", 0.20, 2}}), 2));
  const Json c = build_pattern_candidates(history)["candidates"][0];
  EXPECT_EQ(c["current_vs_recent_trend"], "faster_than_recent");
  // The test asserts the reason code text exactly as it is emitted.
  EXPECT_EQ(c["reason_codes"][3], "current session_faster_than_recent_history");
  EXPECT_EQ(c["candidate_type"], "watch_pattern");
  EXPECT_EQ(c["slowdown_ratio"], -0.5);
}

TEST(PatternCandidates, RatioOfExactlyFifteenPercentIsSimilarButStillASlowdown) {
  // Here (0.23 − 0.20) / 0.20 = 0.15 sits on the trend band edge and so counts as similar. A
  // positive ratio of 0.15 still yields the slowdown type and reason.
  const Json history = build_pattern_history_summary(summary_of({{"th", 0.23, 2}}),
                                                     repeated(summary_of({{"th", 0.20, 2}}), 2));
  const Json c = build_pattern_candidates(history)["candidates"][0];
  EXPECT_EQ(c["current_vs_recent_trend"], "similar_to_recent");
  EXPECT_EQ(c["slowdown_ratio"], 0.15);
  EXPECT_EQ(c["candidate_type"], "current_slowdown_pattern");
  EXPECT_EQ(c["reason_codes"][3], "current_estimate_slow_than_recent");
}

TEST(PatternCandidates, LongTermComparisonWhenNoRecentEstimate) {
  // Without a recent estimate, the comparison falls back to the long-term value: (0.5 − 0.25) /
  // 0.25 = 1.0. With only 1 current sample, no current-session reason is given.
  Json entry = history_entry("ab", 6, 0.5);
  entry["current_effective_sample_count"] = 1;
  entry["long_term_estimate"] = 0.25;
  entry["long_term_effective_sample_count"] = 5;
  const Json c = build_pattern_candidates(history_of({entry}))["candidates"][0];
  EXPECT_EQ(c["slowdown_ratio"], 1.0);
  EXPECT_EQ(dumps(c["reason_codes"]),
            R"(["usable_long_term_samples", "current_estimate_slow_than_long_term", )"
            R"("estimate_above_typical_pattern_timing"])");
}

TEST(PatternCandidates, RecurringSlowPatternAboveTypicalTiming) {
  // The typical estimate is 0.2, the value shared by two of the three entries. "cc" at 0.28 lies
  // above it and ranks first as a recurring slow pattern. "aa" and "bb" tie and stay in ascending
  // id order.
  const Json history = history_of(
      {history_entry("aa", 4, 0.2), history_entry("bb", 4, 0.2), history_entry("cc", 4, 0.28)});
  const Json candidates = build_pattern_candidates(history);
  EXPECT_EQ(candidates["typical_pattern_estimate"], 0.2);
  EXPECT_EQ(candidate_ids(candidates), (std::vector<std::string>{"cc", "aa", "bb"}));
  const Json& cc = candidates["candidates"][0];
  EXPECT_EQ(cc["candidate_type"], "recurring_slow_pattern");
  EXPECT_EQ(cc["reason_codes"][1], "estimate_above_typical_pattern_timing");
  EXPECT_EQ(cc["priority_score"], 3.333);
}

TEST(PatternCandidates, SkipsWeakEvidenceAndKeepsTheBestFiveStably) {
  std::vector<Json> entries;
  // Six entries with equal evidence test that ties keep id order and that only the first five
  // survive the limit.
  for (const char* id : {"ba", "ca", "da", "ea", "fa", "ga"})
    entries.push_back(history_entry(id, 4, 0.2));
  entries.push_back(history_entry("ha", 12, 0.2));     // more evidence ranks first
  entries.push_back(history_entry("ia", 3, 0.2));      // too few samples
  entries.push_back(history_entry("ja", 4, nullptr));  // no estimate
  Json very_low = history_entry("ka", 4, 0.2);
  // A total of 4 would give "low", so only the overridden label can be what excludes this entry.
  very_low["history_confidence"] = "very_low";
  entries.push_back(very_low);
  const Json candidates = build_pattern_candidates(history_of(entries));
  EXPECT_EQ(candidates["candidate_count"], 5);
  // "ha", with 12 samples, leads. The five-entry limit then cuts the tied entries after "ea",
  // leaving out "fa" and "ga" even though they qualified.
  EXPECT_EQ(candidate_ids(candidates), (std::vector<std::string>{"ha", "ba", "ca", "da", "ea"}));
}

TEST(PatternCandidates, DropsPatternsWithoutReasonsAndReadsOddInputAsEmpty) {
  Json entry = history_entry("ab", 4, 0.2);
  // One current sample is too few for any reason code. A pattern with no reasons is dropped, yet
  // it still counts toward the typical estimate.
  entry["current_effective_sample_count"] = 1;  // no rule fires
  const Json none = build_pattern_candidates(history_of({entry}));
  EXPECT_EQ(none["candidate_count"], 0);
  EXPECT_EQ(none["typical_pattern_estimate"], 0.2);
  // A history that is not an object reads as having no patterns, so there is no typical estimate
  // and it comes out null.
  const Json odd = build_pattern_candidates(Json::array());
  EXPECT_EQ(odd["candidate_count"], 0);
  EXPECT_TRUE(odd["typical_pattern_estimate"].is_null());
}

}  // namespace
}  // namespace ks
