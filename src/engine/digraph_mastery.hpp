#pragma once
// Per-pair mastery scores (0..10) kept for the run: they steer the fallback target
// away from pairs the typist already handles and pick the encouragement lines.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ks {

using DigraphMastery = std::map<std::string, double>;

inline constexpr double MASTERED_SCORE = 5.0;

// True when the pair's score (0 when absent) is at least 5.
bool is_mastered(const DigraphMastery& mastery, const std::string& digraph);

// Encouragement for a pair from its score, or nullopt below 3.
std::optional<std::string> get_confidence_message(const DigraphMastery& mastery,
                                                  const std::string& digraph);

// +1 per improving, +0.5 per stable, -1 per worsening pair, then every score clamped to 0..10.
void update_digraph_mastery(DigraphMastery& mastery, const std::vector<std::string>& improving,
                            const std::vector<std::string>& stable,
                            const std::vector<std::string>& worsening);

}  // namespace ks
