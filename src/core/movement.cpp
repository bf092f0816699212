/*
 * Sums the row and column gaps between the two keys' positions to judge a letter pair; the
 * one-argument form looks the keys up in key_positions().
 */
#include "core/movement.hpp"

#include <cstdlib>

#include "support/text.hpp"

namespace ks {

bool is_movement_heavy(std::string_view pattern,
                       const std::map<std::string, KeyPosition>& positions) {
  if (text_length(pattern) != 2) return false;
  const auto first = positions.find(to_lower(char_at(pattern, 0)));
  const auto second = positions.find(to_lower(char_at(pattern, 1)));
  if (first == positions.end() || second == positions.end()) return false;
  // Positions (0,0) and (2,1) give 2 + 1 = 3, which counts as heavy; (0,0) and (1,1) give 2, which
  // does not.
  const int distance = std::abs(first->second.first - second->second.first) +
                       std::abs(first->second.second - second->second.second);
  return distance >= 3;
}

bool is_movement_heavy(std::string_view pattern) {
  return is_movement_heavy(pattern, key_positions());
}

}  // namespace ks
