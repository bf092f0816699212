#pragma once
// The kind of practice for the next lesson. The base mode comes from the slow pairs
// just typed; history and a little jitter blend in, and the scores travel with the
// mode because the adaptive pool mixes its texts in proportion to them.
#include <ostream>
#include <string>

#include "core/keyboard.hpp"
#include "core/typing_statistics.hpp"
#include "support/json.hpp"
#include "support/random.hpp"

namespace ks {

inline constexpr const char* MOVEMENT_FOCUS = "movement_focus";
inline constexpr const char* PATTERN_FOCUS = "pattern_focus";
inline constexpr const char* FLOW_FOCUS = "flow_focus";
inline constexpr const char* GENERAL_PRACTICE = "general_practice";

struct LessonModeChoice {
  std::string mode;
  Json scores = Json::object();  // movement_focus, pattern_focus, flow_focus, in this order
};

// Base mode from the first three entries of the slowest-transitions list; movement is
// measured on the typist's key positions.
std::string choose_lesson_mode(
    const std::vector<SlowTransition>& slowest,
    const std::map<std::string, KeyPosition>& positions = key_positions());

// Scores the three modes from a base mode and the recent-session analysis (null or a map),
// adds jitter drawn in the order movement, pattern, flow, picks the best (ties to the
// earlier mode) and prints the scores and the choice.
// Both print the scores and the chosen mode on `console`.
LessonModeChoice score_lesson_modes(const std::string& base_mode, const Json& recent_analysis,
                                    Random& random, std::ostream& console);

LessonModeChoice choose_lesson_mode_with_history(
    const std::vector<SlowTransition>& slowest, const Json& recent_analysis, Random& random,
    std::ostream& console, const std::map<std::string, KeyPosition>& positions = key_positions());

}  // namespace ks
