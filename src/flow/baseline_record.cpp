/*
 * Builds the summary kept for each baseline prompt and the profile baseline record made from those
 * summaries. Each summary is the prompt's statistics plus its error count and error pressure. The
 * record averages the speed to one digit and the timings to four digits, and takes totals and the
 * strongest pressure through the summary_baseline helpers.
 */
#include "flow/baseline_record.hpp"

#include "engine/error_summary.hpp"
#include "records/summary_baseline.hpp"
#include "support/numbers.hpp"

namespace ks {
namespace {

Json rounded_or_null(const Json& value, int digits) {
  // A value that is not a number becomes null instead of being rounded.
  return value.is_number() ? Json(round_half_even(value.get<double>(), digits)) : Json(nullptr);
}

}  // namespace

Json build_baseline_prompt_summary(const Json& statistics, const Json& error_events) {
  Json summary = statistics;
  summary["errors"] = error_events.size();
  // The pressure is computed as for a prompt completed exactly, whatever was typed.
  summary["error_pressure"] = get_error_pressure(error_events, true);
  return summary;
}

double mean_baseline_wpm(const std::vector<Json>& summaries) {
  double sum = 0;
  std::size_t count = 0;
  for (const Json& summary : summaries) {
    const auto wpm = summary.find("wpm");
    // Summaries without a numeric wpm are skipped and left out of the divisor: wpm values 40,
    // missing and 50 give 90 / 2 = 45.
    if (wpm == summary.end() || !wpm->is_number()) continue;
    sum += wpm->get<double>();
    ++count;
  }
  return count == 0 ? 0.0 : sum / static_cast<double>(count);
}

Json build_profile_baseline_record(const std::vector<Json>& summaries, double completed_at) {
  // The summaries are wrapped as one JSON array for the averaging helpers.
  const Json stats(summaries);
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
