#pragma once
// The lesson decision receipt: a flat record of why the next sentence was chosen,
// stored in the next session record and so part of every submission.
#include <optional>
#include <string>

#include "support/clock.hpp"
#include "support/json.hpp"

namespace ks {

struct LessonDecision {
  std::string completed_lesson_text;
  std::string next_lesson_text;
  std::string lesson_mode;
  Json mode_scores;  // map of mode to score, or anything else for none
  std::string difficulty;
  std::string punctuation_mode = "period_only";
  std::optional<std::string> fallback_target;
  std::optional<std::string> final_target;
  const Json& pattern_candidates;
  const Json& session_quality;
};

// The receipt's fields in their fixed order; created_at is read from the clock.
Json build_lesson_decision_receipt(const LessonDecision& decision, Clock& clock);

}  // namespace ks
