#pragma once
// Whether a letter pair spans a long way on the keyboard, which makes it a candidate
// for movement practice rather than pattern practice.
#include <string_view>

namespace ks {

// True for a two-character pair whose keys lie 3 or more rows plus columns apart;
// trigraphs and keys without a position never are.
bool is_movement_heavy(std::string_view pattern);

}  // namespace ks
