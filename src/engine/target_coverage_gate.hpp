#pragma once
// The target coverage gate: most of the time the next sentence must contain the target
// pattern, so practice actually reaches it; now and then variety wins.
#include <optional>
#include <string>
#include <vector>

#include "engine/lesson_choosers.hpp"
#include "support/event_log.hpp"

namespace ks {

inline constexpr const char* TARGET_COVERAGE_GATE_VERSION = "target_coverage_gate_v1";
inline constexpr double TARGET_COVERAGE_CHANCE = 0.9;

// Chooses from the texts (repeats weigh), restricted to those containing the target when
// the coverage roll is at most the chance; logs the gate's decision. nullopt for no texts.
std::optional<std::string> choose_from_texts_with_target_coverage(
    LessonChoosers& choosers, EventLog& log, const std::vector<std::string>& texts,
    const std::optional<std::string>& target_pattern,
    double coverage_chance = TARGET_COVERAGE_CHANCE);

}  // namespace ks
