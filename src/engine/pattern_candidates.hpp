#pragma once
// Scores the patterns of the pattern history and keeps the few most worth practising,
// with the reasons behind each score.
#include "support/json.hpp"

namespace ks {

inline constexpr const char* PATTERN_CANDIDATES_VERSION = "pattern_candidates_v1";
inline constexpr int PATTERN_CANDIDATE_LIMIT = 5;

// The pattern candidates object of a pattern history object, best first.
Json build_pattern_candidates(const Json& pattern_history,
                              int max_candidates = PATTERN_CANDIDATE_LIMIT);

}  // namespace ks
