#pragma once
// The next sentence of an adaptive lesson: a pool blended from library sentences of the
// difficulty, texts holding the target, movement-word and pattern sentences and flow
// sentences, in proportions set by the mode scores, then passed through the coverage gate.
#include <optional>
#include <string>
#include <vector>

#include "core/typing_statistics.hpp"
#include "engine/lesson_choosers.hpp"
#include "support/event_log.hpp"
#include "support/json.hpp"

namespace ks {

inline const std::vector<std::string> FLOW_SENTENCES = {
    "The sun rises over quiet hills.", "Soft winds move through the trees.",
    "Typing becomes smoother with rhythm.", "Steady hands build quiet confidence."};

struct AdaptiveLessonRequest {
  const std::vector<SlowTransition>& slowest;
  std::string lesson_mode;
  Json mode_scores = nullptr;  // absent by default
  std::string punctuation_mode = "period_only";
  std::optional<std::string> target_pattern;
  std::string difficulty = "medium";
};

struct ModeWeights {
  double movement = 0, pattern = 0, flow = 0;
};

// Each mode's share of the three scores; nullopt without scores or when they add up to 0.
std::optional<ModeWeights> mode_weights(const Json& mode_scores);

// The blended pool in its fixed order; building the movement sentence draws randomness.
std::vector<std::string> build_adaptive_lesson_pool(LessonChoosers& choosers,
                                                    const AdaptiveLessonRequest& request,
                                                    const ModeWeights& weights);

// The chosen sentence, or the general lesson when there are no scores or nothing to choose.
std::string get_adaptive_lesson(LessonChoosers& choosers, EventLog& log,
                                const AdaptiveLessonRequest& request);

}  // namespace ks
