#pragma once
// Whether a letter pair makes the hand travel far across the keyboard, which calls for
// movement practice rather than pattern drills.
#include <map>
#include <string>
#include <string_view>

#include "core/keyboard.hpp"

namespace ks {

// True for a two-character text whose keys (case ignored) lie 3 or more rows plus
// columns apart in `positions`; false for any other length or a character without a
// position there. Without positions, the classic US ones of key_positions().
bool is_movement_heavy(std::string_view pattern,
                       const std::map<std::string, KeyPosition>& positions);
bool is_movement_heavy(std::string_view pattern);

}  // namespace ks
