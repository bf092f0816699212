#pragma once
// What the engine learns across the sentences of one run: the sentences and targets it
// chose lately, the slowest transitions and pattern averages of the last sentence, how
// well each digraph is mastered, the rhythm baselines and the recent speeds. Completion
// takes it and returns it changed; nothing else writes it.
#include <optional>
#include <string>
#include <vector>

#include "core/typing_statistics.hpp"
#include "engine/digraph_mastery.hpp"
#include "support/json.hpp"

namespace ks {

struct LearningState {
  std::vector<std::string> recent_sentences;
  std::vector<std::string> recent_target_digraphs;
  std::vector<std::string> recent_magic_digraphs;
  std::vector<SlowTransition> last_slowest;
  Json previous_digraph_averages = Json::object();  // pattern -> average, in list order
  DigraphMastery digraph_mastery;
  UserBaselines user_baselines;
  std::vector<Json> wpm_history;  // speeds; an unmeasurable one is the integer 0
  std::optional<double> baseline_wpm;
};

}  // namespace ks
