#pragma once
// The candidate override: a strong, well-evidenced pattern candidate replaces the
// fallback target with a fixed chance, so practice follows patterns that keep recurring.
#include <optional>
#include <string>
#include <vector>

#include "support/event_log.hpp"
#include "support/json.hpp"
#include "support/random.hpp"

namespace ks {

inline constexpr double CANDIDATE_OVERRIDE_CHANCE = 0.45;
inline constexpr double CANDIDATE_OVERRIDE_CHANCE_WITHOUT_FALLBACK = 0.85;

// The final target: the best eligible candidate's id (trimmed, lower-case) when the
// override roll succeeds, else the fallback. An override is remembered in
// recent_target_digraphs and logged as "candidate_target_selected".
std::optional<std::string> choose_target_pattern_from_candidates(
    const Json& candidates, const std::optional<std::string>& fallback_target,
    std::vector<std::string>& recent_target_digraphs, Random& random, EventLog& log);

}  // namespace ks
