/*
 * Keeps per-pair mastery scores in a map where a missing pair reads as 0. Updates move each score
 * by the pair's trend and clamp it, and the thresholds 3, 5 and 8 pick the encouragement message.
 */
#include "engine/digraph_mastery.hpp"

#include <algorithm>

namespace ks {
namespace {

double score_of(const DigraphMastery& mastery, const std::string& digraph) {
  const auto it = mastery.find(digraph);
  return it == mastery.end() ? 0.0 : it->second;
}

}  // namespace

bool is_mastered(const DigraphMastery& mastery, const std::string& digraph) {
  return score_of(mastery, digraph) >= MASTERED_SCORE;
}

std::optional<std::string> get_confidence_message(const DigraphMastery& mastery,
                                                  const std::string& digraph) {
  const double score = score_of(mastery, digraph);
  if (score >= 8) return "'" + digraph + "' feels solid now";
  if (score >= 5) return "Good progress on '" + digraph + "'!";
  if (score >= 3) return "'" + digraph + "' is becoming more consistent.";
  return std::nullopt;
}

void update_digraph_mastery(DigraphMastery& mastery, const std::vector<std::string>& improving,
                            const std::vector<std::string>& stable,
                            const std::vector<std::string>& worsening) {
  // operator[] inserts a missing pair at 0 first; a pair listed as both improving and worsening
  // nets 0.
  for (const auto& d : improving) mastery[d] += 1.0;
  for (const auto& d : stable) mastery[d] += 0.5;
  for (const auto& d : worsening) mastery[d] -= 1.0;
  // Clamping runs after every adjustment, so 9.8 plus 1 stores 10 and 0.5 minus 1 stores 0.
  for (auto& [digraph, score] : mastery) score = std::clamp(score, 0.0, 10.0);
}

}  // namespace ks
