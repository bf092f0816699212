/*
 * Tests the helpers that fold a JSON array of baseline stat objects: averaging one field while
 * skipping missing and null values, totalling `errors`, and picking the strongest `error_pressure`
 * label.
 */
#include "records/summary_baseline.hpp"

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(BaselineAggregations, EmptyList) {
  const Json none = Json::array();
  // An empty list gives a null average, an integer total of 0 and "low".
  EXPECT_TRUE(average_baseline_stat(none, "wpm").is_null());
  EXPECT_EQ(dumps(total_baseline_errors(none)), "0");
  EXPECT_EQ(strongest_baseline_error_pressure(none), "low");
}

TEST(BaselineAggregations, AverageLeavesOutMissingAndNullValues) {
  const Json stats = Json::parse(R"([{"wpm": 30}, {"wpm": null}, {}, {"wpm": 41.5}])");
  // Only 30 and 41.5 count, giving 71.5 / 2 = 35.75. An average of integers still prints as the
  // float 25.0.
  EXPECT_EQ(dumps(average_baseline_stat(stats, "wpm")), "35.75");
  EXPECT_EQ(dumps(average_baseline_stat(Json::parse(R"([{"wpm": 30}, {"wpm": 20}])"), "wpm")),
            "25.0");
  EXPECT_TRUE(average_baseline_stat(stats, "avg_flight").is_null());
}

TEST(BaselineAggregations, AverageIsCompensatedForManyFloats) {
  Json stats = Json::array();
  for (int i = 0; i < 10; ++i) stats.push_back({{"avg_flight", 0.1}});
  // Adding 0.1 ten times the plain way gives 0.9999999999999999; the expected "0.1" needs a
  // compensated sum.
  EXPECT_EQ(dumps(average_baseline_stat(stats, "avg_flight")), "0.1");
}

TEST(BaselineAggregations, TotalErrors) {
  EXPECT_EQ(dumps(total_baseline_errors(Json::parse(R"([{"errors": 2}, {}, {"errors": 3}])"))),
            "5");
}

TEST(BaselineAggregations, StrongestPressure) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {R"([{"error_pressure": "low"}, {"error_pressure": "medium"}])", "medium"},
      {R"([{"error_pressure": "high"}, {"error_pressure": "medium"}])", "high"},
      {R"([{"error_pressure": "High"}, {}])", "low"},
      {R"([{}, {"error_pressure": "medium"}, {"error_pressure": "high"}])", "high"},
  };
  for (const auto& [list, expected] : cases)
    EXPECT_EQ(strongest_baseline_error_pressure(Json::parse(list)), expected) << list;
}

}  // namespace
}  // namespace ks
