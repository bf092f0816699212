/*
 * Checks the robust estimate helpers and build_current_pattern_summary. The summary groups one
 * session's digraph log by lowercase pattern id and counts samples. It excludes unusual flight
 * times, computes rounded statistics and a confidence label, and zeroes the evidence when session
 * quality does not clear timing for adaptation. The helpers are the median, a trimmed mean, the
 * pattern confidence label and the choice of best estimate. The summary uses these, and later
 * stages read it back through get_pattern_estimate_value.
 */
#include "engine/pattern_summary.hpp"

#include <gtest/gtest.h>

#include "engine/robust_estimates.hpp"
#include "testing/log_builders.hpp"

namespace ks {
namespace {

using testlogs::digraph;

// These are the three quality fields the summary copies. Here they mark timing as usable, so
// samples count as evidence.
const Json usable_quality = {{"quality", "good"},
                             {"primary_adaptation_usable", true},
                             {"usable_for", {{"adaptive_timing", true}}}};

TEST(RobustEstimates, MedianAndTrimmedMean) {
  EXPECT_EQ(calculate_median_value({}), std::nullopt);
  EXPECT_EQ(calculate_median_value({0.3, 0.1, 0.2}), 0.2);
  // An even count averages the two middle values, 0.2 and 0.3.
  EXPECT_EQ(calculate_median_value({0.4, 0.1, 0.2, 0.3}), (0.2 + 0.3) / 2);
  EXPECT_EQ(calculate_trimmed_mean_value({}), std::nullopt);
  // Ten values drop one at each end; nine keep all.
  std::vector<double> ten = {5, 1, 1, 1, 1, 1, 1, 1, 1, 0};
  // Sorted, the values are 0, 1×8, 5. One value drops from each end and eight 1s remain, giving a
  // mean of 1. With nine values, nothing is trimmed, so 9 / 9 = 1.
  EXPECT_EQ(calculate_trimmed_mean_value(ten), 1.0);
  std::vector<double> nine = {9, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(calculate_trimmed_mean_value(nine), 1.0);
  // With a proportion of 0.5 and two values, trimming would remove both, so all are kept: (3 + 1)
  // / 2 = 2.
  EXPECT_EQ(calculate_trimmed_mean_value({3, 1}, 0.5), 2.0);  // 2k == count keeps all
}

TEST(RobustEstimates, ConfidenceLabelsAndBestEstimate) {
  // These pattern confidence bands differ from the history bands: 2–3 low; 4–7 medium; 8 and above
  // high.
  const std::vector<std::pair<double, std::string>> labels = {
      {0, "none"},   {1, "very_low"}, {2, "low"},  {3, "low"},
      {4, "medium"}, {7, "medium"},   {8, "high"}, {30, "high"}};
  for (const auto& [n, label] : labels) EXPECT_EQ(get_pattern_confidence_label(n), label) << n;
  // When the median is null, the trimmed mean is chosen ahead of the plain mean.
  EXPECT_EQ(get_pattern_estimate_value({{"median_flight_time", nullptr},
                                        {"trimmed_mean_flight_time", 0.3},
                                        {"mean_flight_time", 0.4}}),
            0.3);
  EXPECT_EQ(get_pattern_estimate_value({{"median_flight_time", nullptr}}), std::nullopt);
  EXPECT_EQ(get_pattern_estimate_value(Json(0.2)), std::nullopt);
}

TEST(PatternSummary, SingleSampleEntryInFull) {
  // "Th" is stored under "th". One clean sample makes every statistic 0.25 and the range 0.0.
  const Json summary =
      build_current_pattern_summary(Json::array({digraph("Th", 0.25)}), usable_quality);
  EXPECT_EQ(dumps(summary),
            R"({"model_version": "pattern_summary_v1", "source": "current_session", )"
            R"("session_quality": "good", "primary_adaptation_usable": true, )"
            R"("usable_for_adaptive_timing": true, "pattern_count": 1, "patterns": {"th": )"
            R"({"pattern_id": "th", "pattern_type": "digraph", "sample_count": 1, )"
            R"("clean_sample_count": 1, "effective_sample_count": 1, "confidence": "very_low", )"
            R"("usable_for_adaptive_timing": true, "mean_flight_time": 0.25, )"
            R"("median_flight_time": 0.25, "trimmed_mean_flight_time": 0.25, )"
            R"("min_flight_time": 0.25, "max_flight_time": 0.25, "range_flight_time": 0.0, )"
            R"("notes": []}}})");
}

TEST(PatternSummary, UnusualSamplesAreExcludedAndNoted) {
  // The kept samples are 0.2, 0.3, 10.0 and 0.0, so 0 and 10 count as usable. 12.0 and −0.1 are
  // excluded. The median of 0, 0.2, 0.3 and 10 is 0.25.
  const Json log = {digraph("ab", 0.2),  digraph("ab", 0.3),  digraph("ab", 12.0),
                    digraph("ab", 10.0), digraph("ab", -0.1), digraph("ab", 0.0)};
  const Json entry = build_current_pattern_summary(log, usable_quality)["patterns"]["ab"];
  EXPECT_EQ(entry["sample_count"], 6);
  EXPECT_EQ(entry["clean_sample_count"], 4);
  EXPECT_EQ(entry["confidence"], "medium");
  EXPECT_EQ(entry["median_flight_time"], 0.25);
  EXPECT_EQ(entry["max_flight_time"], 10.0);
  EXPECT_EQ(entry["min_flight_time"], 0.0);
  EXPECT_EQ(dumps(entry["notes"]), R"(["2 timing sample(s) excluded as unusual."])");
}

TEST(PatternSummary, OnlyNullSamplesGiveNoStatistics) {
  // Null samples are counted but are not clean, so every statistic is null and no estimate can be
  // taken.
  const Json log = {digraph("ab", nullptr), digraph("ab", nullptr)};
  const Json entry = build_current_pattern_summary(log, usable_quality)["patterns"]["ab"];
  EXPECT_EQ(entry["sample_count"], 2);
  EXPECT_EQ(entry["clean_sample_count"], 0);
  EXPECT_EQ(entry["confidence"], "none");
  EXPECT_EQ(entry["usable_for_adaptive_timing"], false);
  for (const char* key : {"mean_flight_time", "median_flight_time", "trimmed_mean_flight_time",
                          "min_flight_time", "max_flight_time", "range_flight_time"})
    EXPECT_TRUE(entry[key].is_null()) << key;
  EXPECT_EQ(get_pattern_estimate_value(entry), std::nullopt);
}

TEST(PatternSummary, StatisticsAreRoundedFromTheStoredValue) {
  // The mean 0.10035 is stored just below the half, so it rounds down, not up.
  const Json log = {digraph("ab", 0.1003), digraph("ab", 0.1004)};
  const Json entry = build_current_pattern_summary(log, usable_quality)["patterns"]["ab"];
  EXPECT_EQ(dumps(entry["mean_flight_time"]), "0.1003");
  EXPECT_EQ(dumps(entry["median_flight_time"]), "0.1003");
  EXPECT_EQ(dumps(entry["range_flight_time"]), "0.0001");
}

TEST(PatternSummary, UnusableTimingKeepsStatisticsButNoEvidence) {
  const Json quality = {{"quality", "review"},
                        {"primary_adaptation_usable", false},
                        {"usable_for", {{"adaptive_timing", false}}}};
  // Statistics are still computed, but the effective count is zero, so the sample gives no
  // evidence.
  const Json summary = build_current_pattern_summary(Json::array({digraph("ab", 0.2)}), quality);
  const Json& entry = summary["patterns"]["ab"];
  EXPECT_EQ(entry["clean_sample_count"], 1);
  EXPECT_EQ(entry["effective_sample_count"], 0);
  EXPECT_EQ(entry["usable_for_adaptive_timing"], false);
  EXPECT_EQ(entry["median_flight_time"], 0.2);
  EXPECT_EQ(dumps(entry["notes"]),
            R"(["Session quality did not mark timing data as fully usable for adaptation."])");
  EXPECT_EQ(summary["usable_for_adaptive_timing"], false);
  EXPECT_EQ(summary["session_quality"], "review");
}

TEST(PatternSummary, MergesCaseKeepsFirstAppearanceAndSkipsOddEntries) {
  // "Ab", "ab" and "AB" merge into "ab" with 3 samples. The number 7, the empty digraph and the
  // entry with no digraph are skipped. A three-letter id is a trigraph.
  const Json log = {digraph("Ab", 0.2),    digraph("the", 0.3),        7,
                    Json{{"digraph", ""}}, Json{{"flight_time", 0.1}}, digraph("ab", 0.4),
                    digraph("AB", 0.6)};
  // An empty quality object leaves the quality fields null and timing unusable.
  const Json summary = build_current_pattern_summary(log, Json::object());
  EXPECT_EQ(summary["pattern_count"], 2);
  EXPECT_EQ(summary.at("patterns").begin().key(), "ab");
  EXPECT_EQ(summary["patterns"]["ab"]["sample_count"], 3);
  EXPECT_EQ(summary["patterns"]["the"]["pattern_type"], "trigraph");
  EXPECT_TRUE(summary["session_quality"].is_null());
  EXPECT_TRUE(summary["primary_adaptation_usable"].is_null());
  EXPECT_EQ(summary["usable_for_adaptive_timing"], false);
}

TEST(PatternSummary, EmptyLogGivesNoPatterns) {
  const Json summary = build_current_pattern_summary(Json::array(), usable_quality);
  EXPECT_EQ(summary["pattern_count"], 0);
  EXPECT_EQ(dumps(summary["patterns"]), "{}");
}

}  // namespace
}  // namespace ks
