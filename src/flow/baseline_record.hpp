#pragma once
// What a baseline check keeps of each prompt, and the profile baseline record built
// from the three prompts when the check ends.
#include <vector>

#include "support/json.hpp"

namespace ks {

// The prompt's session statistics with `errors` (its error events) and `error_pressure`
// (the pressure those events give a prompt completed exactly) added.
Json build_baseline_prompt_summary(const Json& statistics, const Json& error_events);

// The mean speed of the summaries, unrounded; 0 for none.
double mean_baseline_wpm(const std::vector<Json>& summaries);

// {baseline_wpm, avg_flight, avg_space_time, avg_punctuation_time, baseline_errors,
//  baseline_error_pressure, baseline_prompts_completed, completed_at}, in that order.
Json build_profile_baseline_record(const std::vector<Json>& summaries, double completed_at);

}  // namespace ks
