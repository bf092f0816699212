/*
 * Takes the digraphs of at most the first three slowest transitions, in order, lower-cased.
 */
#include "engine/weak_pairs.hpp"

#include "support/text.hpp"

namespace ks {

std::vector<std::string> weak_pairs(const std::vector<SlowTransition>& slowest) {
  std::vector<std::string> pairs;
  for (std::size_t i = 0; i < slowest.size() && i < 3; ++i)
    pairs.push_back(to_lower(slowest[i].digraph));
  return pairs;
}

}  // namespace ks
