#pragma once
// Difficulty of the next lesson: eased under error pressure or slowing pairs, raised
// when pairs improve; a quick feedback from the typist overrides it for one lesson.
#include <optional>
#include <string>
#include <vector>

#include "core/typing_statistics.hpp"

namespace ks {

struct DifficultyInputs {
  const SessionStatistics& statistics;  // reads avg_error_latency
  const std::vector<std::string>& worsening;
  const std::vector<std::string>& improving;
  const std::vector<std::string>& stable;
  std::string error_pressure = "low";
};

// "easy", "medium" or "hard" by the first matching rule.
std::string choose_difficulty_level(const DifficultyInputs& inputs);

// The difficulty forced by the last quick feedback, else the one passed in.
std::string adjust_difficulty_with_feedback(const std::string& difficulty,
                                            const std::optional<std::string>& last_quick_feedback);

// A quick feedback shapes exactly one lesson choice; callers clear it afterwards.
inline void clear_last_quick_feedback(std::optional<std::string>& last_quick_feedback) {
  last_quick_feedback.reset();
}

}  // namespace ks
