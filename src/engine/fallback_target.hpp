#pragma once
// The fallback target: a pair drawn in proportion to how slow and troublesome it was
// in the sentence just typed, avoiding mastered and recently targeted pairs.
#include <optional>
#include <string>
#include <vector>

#include "core/typing_statistics.hpp"
#include "engine/digraph_mastery.hpp"
#include "support/random.hpp"

namespace ks {

inline constexpr std::size_t RECENT_TARGET_LIMIT = 4;

// Appends the pattern unless it is empty, keeping the newest 4 (oldest first).
void remember_target_digraph(std::vector<std::string>& recent_target_digraphs,
                             const std::string& pattern);

// Inputs of the fallback draw: the slowest transitions of the sentence just typed and the
// pairs that changed since the previous sentence.
struct FallbackTargetInputs {
  const std::vector<SlowTransition>& slowest;
  const std::vector<std::string>& worsening;
  const std::vector<std::string>& stable;
  const std::vector<std::string>& improving;
};

// The drawn pair, remembered in recent_target_digraphs, or nullopt when no pair scored.
std::optional<std::string> choose_target_digraph(const FallbackTargetInputs& inputs,
                                                 const DigraphMastery& mastery,
                                                 std::vector<std::string>& recent_target_digraphs,
                                                 Random& random);

}  // namespace ks
