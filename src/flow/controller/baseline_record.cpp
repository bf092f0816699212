/*
 * Turns each baseline prompt's statistics and error events into a BaselinePromptStats, then folds
 * the list into one profile baseline record. The whole list is converted to records once and
 * passed to the shared average, total and strongest-pressure helpers. Averages are rounded to four
 * places and the mean speed to one.
 */
#include "flow/controller/baseline_record.hpp"

#include "engine/error_summary.hpp"
#include "records/summary_baseline.hpp"
#include "support/numbers.hpp"

namespace ks {
namespace {

// A value that is not a number comes back as null rather than being rounded, so an absent average
// is never written as 0.
Json rounded_or_null(const Json& value, int digits) {
  return value.is_number() ? Json(round_half_even(value.get<double>(), digits)) : Json(nullptr);
}

}  // namespace

Json to_record(const BaselinePromptStats& summary) {
  Json record = to_record(summary.statistics);
  record["errors"] = summary.errors;
  record["error_pressure"] = summary.error_pressure;
  return record;
}

BaselinePromptStats build_baseline_prompt_summary(const SessionStatistics& statistics,
                                                  const std::vector<ErrorEvent>& error_events) {
  // The error count is simply the number of error events, so an error corrected and typed right
  // still counts.
  return {.statistics = statistics,
          .errors = error_events.size(),
          .error_pressure = get_error_pressure(to_records(error_events), true)};
}

// Every prompt counts toward the mean, even one with no measurable speed, which adds 0: speeds 40,
// 50 and an unmeasurable one give 30.
double mean_baseline_wpm(const std::vector<BaselinePromptStats>& summaries) {
  double sum = 0;
  for (const BaselinePromptStats& summary : summaries) sum += summary.statistics.wpm_or_zero();
  // An empty list returns 0 instead of dividing by zero.
  return summaries.empty() ? 0.0 : sum / static_cast<double>(summaries.size());
}

Json build_profile_baseline_record(const std::vector<BaselinePromptStats>& summaries,
                                   double completed_at) {
  const Json stats = to_records(summaries);
  return Json{
      {"baseline_wpm", round_half_even(mean_baseline_wpm(summaries), 1)},
      {"avg_flight", rounded_or_null(average_baseline_stat(stats, "avg_flight"), 4)},
      {"avg_space_time", rounded_or_null(average_baseline_stat(stats, "avg_space_time"), 4)},
      {"avg_punctuation_time",
       rounded_or_null(average_baseline_stat(stats, "avg_punctuation_time"), 4)},
      {"baseline_errors", total_baseline_errors(stats)},
      {"baseline_error_pressure", strongest_baseline_error_pressure(stats)},
      {"baseline_prompts_completed", summaries.size()},
      {"completed_at", completed_at}};
}

}  // namespace ks
