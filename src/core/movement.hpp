#pragma once
// Whether a letter pair makes the hand travel far across the keyboard, which calls for
// movement practice rather than pattern drills.
#include <string_view>

namespace ks {

// True for a two-character text whose keys (case ignored) lie 3 or more rows plus
// columns apart; false for any other length or a character without a key position.
bool is_movement_heavy(std::string_view pattern);

}  // namespace ks
