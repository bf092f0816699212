#pragma once
// Condenses the timing of every letter pair and triple of one sentence into robust
// per-pattern estimates; saved summaries are the raw material of the pattern history.
#include "support/json.hpp"

namespace ks {

inline constexpr const char* PATTERN_SUMMARY_VERSION = "pattern_summary_v1";

// Flight times above this many seconds, or negative ones, are not clean samples.
inline constexpr double MAX_CLEAN_FLIGHT_SECONDS = 10.0;

// The pattern summary object of a digraph log, given the session quality object that
// says whether this sentence's timing may drive adaptation.
Json build_current_pattern_summary(const Json& digraph_log, const Json& session_quality);

}  // namespace ks
