#include "engine/lesson_mode.hpp"

#include <iostream>

#include "engine/candidate_fields.hpp"
#include "support/pytext.hpp"

namespace ks {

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

LessonModeChoice choose_lesson_mode_with_history(const Json& slowest, const Json& recent_analysis,
                                                 Random& random) {
  return score_lesson_modes(choose_lesson_mode(slowest), recent_analysis, random);
}

}  // namespace ks
