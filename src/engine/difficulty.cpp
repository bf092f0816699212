#include "engine/difficulty.hpp"

namespace ks {

// Rules apply in order and the first match wins: high pressure, medium pressure with any worsening
// pair, or two or more worsening pairs give "easy"; two or more improving pairs with none
// worsening give "hard"; an average error latency above 1.0 gives "easy"; anything else gives
// "medium".
std::string choose_difficulty_level(const DifficultyInputs& in) {
  const bool any_worsening = !in.worsening.empty();
  if (in.error_pressure == "high") return "easy";
  if (in.error_pressure == "medium" && any_worsening) return "easy";
  if (in.worsening.size() >= 2) return "easy";
  if (in.improving.size() >= 2 && !any_worsening) return "hard";
  if (in.statistics.avg_error_latency > 1.0) return "easy";
  return "medium";
}

std::string adjust_difficulty_with_feedback(const std::string& difficulty,
                                            const std::optional<std::string>& last_quick_feedback) {
  if (!last_quick_feedback) return difficulty;
  const std::string& feedback = *last_quick_feedback;
  if (feedback == "too_hard" || feedback == "uncomfortable" || feedback == "fatigue") return "easy";
  if (feedback == "too_easy") return "hard";
  return difficulty;
}

}  // namespace ks
