#pragma once
// The on-screen keyboard: four unshifted rows, and each key's (row, column) used to
// measure finger movement. Rows are not offset against each other.
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ks {

using KeyboardRow = std::vector<std::string>;  // one-character keys, left to right
using KeyPosition = std::pair<int, int>;       // (row index, column index within the row)

// Top to bottom: digits, then the three letter rows; built once.
const std::vector<KeyboardRow>& keyboard_rows();

// Character -> (row, column) for the 36 keys of keyboard_rows(); nothing else has a position.
const std::map<std::string, KeyPosition>& key_positions();

}  // namespace ks
