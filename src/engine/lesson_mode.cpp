#include "engine/lesson_mode.hpp"

#include <algorithm>
#include <iostream>

#include "core/movement.hpp"
#include "engine/candidate_fields.hpp"
#include "engine/weak_pairs.hpp"
#include "support/pytext.hpp"

namespace ks {

std::string choose_lesson_mode(const std::vector<SlowTransition>& slowest) {
  const auto weak = weak_pairs(slowest);
  if (weak.empty()) return FLOW_FOCUS;
  const auto movement = std::count_if(
      weak.begin(), weak.end(), [](const std::string& pair) { return is_movement_heavy(pair); });
  if (movement >= 2) return MOVEMENT_FOCUS;
  for (auto it = weak.begin(); it != weak.end(); ++it)
    if (std::find(it + 1, weak.end(), *it) != weak.end()) return PATTERN_FOCUS;
  return FLOW_FOCUS;
}

LessonModeChoice score_lesson_modes(const std::string& base_mode, const Json& recent_analysis,
                                    Random& random) {
  LessonModeChoice choice;
  for (const char* mode : {MOVEMENT_FOCUS, PATTERN_FOCUS, FLOW_FOCUS})
    choice.scores[mode] = mode == base_mode ? 2.0 : 0.0;
  const double total = number_field(recent_analysis, "total_sessions");
  if (total > 0) {
    choice.scores[MOVEMENT_FOCUS] = choice.scores[MOVEMENT_FOCUS].get<double>() +
                                    2 * number_field(recent_analysis, "movement_sessions") / total;
    choice.scores[PATTERN_FOCUS] =
        choice.scores[PATTERN_FOCUS].get<double>() +
        number_field(recent_analysis, "space_slow_sessions") / total +
        number_field(recent_analysis, "punctuation_slow_sessions") / total;
  }
  for (auto& [mode, score] : choice.scores.items())
    score = score.get<double>() + 0.3 * random.roll();

  double best = 0;
  for (const auto& [mode, score] : choice.scores.items()) {
    if (choice.mode.empty() || score.get<double>() > best) {
      choice.mode = mode;
      best = score.get<double>();
    }
  }
  std::cout << "\nMODE SCORES: " << py_repr(choice.scores) << "\nCHOSEN MODE: " << choice.mode
            << std::endl;
  return choice;
}

LessonModeChoice choose_lesson_mode_with_history(const std::vector<SlowTransition>& slowest,
                                                 const Json& recent_analysis, Random& random) {
  return score_lesson_modes(choose_lesson_mode(slowest), recent_analysis, random);
}

}  // namespace ks
