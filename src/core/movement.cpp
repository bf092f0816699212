#include "core/movement.hpp"

#include <cstdlib>

#include "core/keyboard.hpp"
#include "support/text.hpp"

namespace ks {

bool is_movement_heavy(std::string_view pattern) {
  if (text_length(pattern) != 2) return false;
  const auto& positions = key_positions();
  const auto first = positions.find(to_lower(char_at(pattern, 0)));
  const auto second = positions.find(to_lower(char_at(pattern, 1)));
  if (first == positions.end() || second == positions.end()) return false;
  const auto [row_a, column_a] = first->second;
  const auto [row_b, column_b] = second->second;
  return std::abs(row_a - row_b) + std::abs(column_a - column_b) >= 3;
}

}  // namespace ks
