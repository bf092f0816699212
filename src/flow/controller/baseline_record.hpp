#pragma once
// What a baseline check keeps of each prompt, and the profile baseline record built
// from the three prompts when the check ends.
#include <cstddef>
#include <string>
#include <vector>

#include "core/keystroke_capture.hpp"
#include "core/typing_statistics.hpp"
#include "support/json.hpp"

namespace ks {

// One prompt's session statistics with its error count and the pressure those errors
// give a prompt completed exactly.
struct BaselinePromptStats {
  SessionStatistics statistics{};
  std::size_t errors = 0;
  std::string error_pressure{};
};

// The statistics map with `errors` and `error_pressure` added.
Json to_record(const BaselinePromptStats& summary);

BaselinePromptStats build_baseline_prompt_summary(const SessionStatistics& statistics,
                                                  const std::vector<ErrorEvent>& error_events);

// The mean speed of the summaries, unrounded; 0 for none.
double mean_baseline_wpm(const std::vector<BaselinePromptStats>& summaries);

// {baseline_wpm, avg_flight, avg_space_time, avg_punctuation_time, baseline_errors,
//  baseline_error_pressure, baseline_prompts_completed, completed_at}, in that order.
Json build_profile_baseline_record(const std::vector<BaselinePromptStats>& summaries,
                                   double completed_at);

}  // namespace ks
