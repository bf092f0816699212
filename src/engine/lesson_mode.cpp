/*
 * Decides the next lesson mode in two steps. choose_lesson_mode derives a base mode from the weak
 * pairs among the slowest transitions. score_lesson_modes then gives that base a head start, adds
 * shares from the recent-session analysis and random jitter, and keeps the highest score.
 */
#include "engine/lesson_mode.hpp"

#include <algorithm>
#include <ostream>

#include "core/movement.hpp"
#include "engine/weak_pairs.hpp"
#include "support/json_fields.hpp"
#include "support/pytext.hpp"

namespace ks {

std::string choose_lesson_mode(const std::vector<SlowTransition>& slowest,
                               const std::map<std::string, KeyPosition>& positions) {
  const auto weak = weak_pairs(slowest);
  // With no weak pairs there is nothing to target, so flow practice is the default.
  if (weak.empty()) return FLOW_FOCUS;
  const auto movement = std::count_if(weak.begin(), weak.end(), [&](const std::string& pair) {
    return is_movement_heavy(pair, positions);
  });
  // Two movement-heavy pairs outweigh repetition; otherwise any pair occurring twice among the
  // weak pairs makes it pattern practice.
  if (movement >= 2) return MOVEMENT_FOCUS;
  for (auto it = weak.begin(); it != weak.end(); ++it)
    if (std::find(it + 1, weak.end(), *it) != weak.end()) return PATTERN_FOCUS;
  return FLOW_FOCUS;
}

LessonModeChoice score_lesson_modes(const std::string& base_mode, const Json& recent_analysis,
                                    Random& random, std::ostream& console) {
  const double total_sessions = number_at(recent_analysis, "total_sessions").value_or(0.0);
  double movement = base_mode == MOVEMENT_FOCUS ? 2.0 : 0.0;
  double pattern = base_mode == PATTERN_FOCUS ? 2.0 : 0.0;
  double flow = base_mode == FLOW_FOCUS ? 2.0 : 0.0;
  const auto share = [&](const char* key) {
    return number_at(recent_analysis, key).value_or(0.0) / total_sessions;
  };
  // Shares are added only when there are sessions, so a missing or zero total never divides.
  // Example: base pattern, 4 sessions, 2 movement and 1 space-slow give movement 1.0 and pattern
  // 2.25 before jitter.
  if (total_sessions > 0) {
    movement += 2 * share("movement_sessions");
    pattern += share("space_slow_sessions");
    pattern += share("punctuation_slow_sessions");
  }
  // Jitter is drawn in this fixed order, so a seeded Random reproduces the same choice.
  movement += 0.3 * random.roll();
  pattern += 0.3 * random.roll();
  flow += 0.3 * random.roll();

  LessonModeChoice choice;
  choice.scores = {{MOVEMENT_FOCUS, movement}, {PATTERN_FOCUS, pattern}, {FLOW_FOCUS, flow}};
  double best = 0;
  for (const auto& [mode, score] : choice.scores.items()) {
    // The first mode is always taken, and only a strictly higher score replaces it, so ties stay
    // with the earlier mode.
    if (choice.mode.empty() || score.get<double>() > best) {
      choice.mode = mode;
      best = score.get<double>();
    }
  }
  console << "\nMODE SCORES: " << py_repr(choice.scores) << "\nCHOSEN MODE: " << choice.mode
          << std::endl;
  return choice;
}

LessonModeChoice choose_lesson_mode_with_history(
    const std::vector<SlowTransition>& slowest, const Json& recent_analysis, Random& random,
    std::ostream& console, const std::map<std::string, KeyPosition>& positions) {
  return score_lesson_modes(choose_lesson_mode(slowest, positions), recent_analysis, random,
                            console);
}

}  // namespace ks
