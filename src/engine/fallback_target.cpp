/*
 * Draws a fallback target pair weighted by the sentence just typed: a rank weight for the five
 * slowest transitions plus trend bonuses. The candidates are then narrowed to pairs not mastered
 * and pairs not recently targeted, and each narrowing is skipped when it would leave nothing. The
 * drawn pair joins the bounded recent list.
 */
#include "engine/fallback_target.hpp"

#include <algorithm>

#include "support/text.hpp"

namespace ks {
namespace {

struct ScoredPair {
  std::string pair;
  double score;
};

// The linear search keeps first-seen order and adds up the scores of a pair listed more than once.
void add_score(std::vector<ScoredPair>& scores, const std::string& pair, double amount) {
  const auto it = std::find_if(scores.begin(), scores.end(),
                               [&](const ScoredPair& s) { return s.pair == pair; });
  if (it == scores.end()) {
    scores.push_back({pair, amount});
  } else {
    it->score += amount;
  }
}

std::vector<ScoredPair> score_pairs(const FallbackTargetInputs& in) {
  std::vector<ScoredPair> scores;
  // The slowest five get weights 5, 4, 3, 2 and 1 by rank; slowest "th" (5) that is also worsening
  // (+5) totals 10.
  double weight = 5;
  for (std::size_t i = 0; i < in.slowest.size() && i < 5; ++i, --weight)
    add_score(scores, to_lower(in.slowest[i].digraph), weight);
  for (const auto& d : in.worsening) add_score(scores, d, 5);
  for (const auto& d : in.stable) add_score(scores, d, 2);
  for (const auto& d : in.improving) add_score(scores, d, 1);
  return scores;
}

// Narrows to the pairs passing the test, unless none does.
template <class Test>
void prefer(std::vector<ScoredPair>& pairs, Test passes) {
  std::vector<ScoredPair> kept;
  std::copy_if(pairs.begin(), pairs.end(), std::back_inserter(kept), passes);
  // When every pair fails the test, all of them are kept, so the draw always has a candidate.
  if (!kept.empty()) pairs = std::move(kept);
}

}  // namespace

void remember_target_digraph(std::vector<std::string>& recent_target_digraphs,
                             const std::string& pattern) {
  if (pattern.empty()) return;
  recent_target_digraphs.push_back(pattern);
  // Drops from the front, so the oldest goes first and at most 4 remain.
  while (recent_target_digraphs.size() > RECENT_TARGET_LIMIT)
    recent_target_digraphs.erase(recent_target_digraphs.begin());
}

std::optional<std::string> choose_target_digraph(const FallbackTargetInputs& inputs,
                                                 const DigraphMastery& mastery,
                                                 std::vector<std::string>& recent_target_digraphs,
                                                 Random& random) {
  auto pairs = score_pairs(inputs);
  if (pairs.empty()) return std::nullopt;
  prefer(pairs, [&](const ScoredPair& s) { return !is_mastered(mastery, s.pair); });
  prefer(pairs, [&](const ScoredPair& s) {
    return std::find(recent_target_digraphs.begin(), recent_target_digraphs.end(), s.pair) ==
           recent_target_digraphs.end();
  });
  std::vector<double> weights;
  for (const auto& s : pairs) weights.push_back(s.score);
  // The drawn pair is remembered, so later draws avoid it while it stays among the last four.
  std::string chosen = pairs[random.weighted_index(weights)].pair;
  remember_target_digraph(recent_target_digraphs, chosen);
  return chosen;
}

}  // namespace ks
