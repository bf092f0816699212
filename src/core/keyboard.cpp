/*
 * Keeps a fixed layout of four rows (digits, then three letter rows) and a map from each key to
 * its zero-based row and column. Both are built once, on first use, and returned by reference.
 */
#include "core/keyboard.hpp"

namespace ks {

const std::vector<KeyboardRow>& keyboard_rows() {
  static const std::vector<KeyboardRow> rows = {
      {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"},
      {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p"},
      {"a", "s", "d", "f", "g", "h", "j", "k", "l"},
      {"z", "x", "c", "v", "b", "n", "m"},
  };
  return rows;
}

const std::map<std::string, KeyPosition>& key_positions() {
  static const std::map<std::string, KeyPosition> positions = [] {
    std::map<std::string, KeyPosition> built;
    const auto& rows = keyboard_rows();
    // For example, "a" maps to row 2, column 0, and "0" maps to row 0, column 9.
    for (int row = 0; row < static_cast<int>(rows.size()); ++row)
      for (int column = 0; column < static_cast<int>(rows[row].size()); ++column)
        built.emplace(rows[row][column], KeyPosition{row, column});
    return built;
  }();
  return positions;
}

}  // namespace ks
