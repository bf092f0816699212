#pragma once
// The weak pairs of a sentence: the first three slowest transitions, lower-cased,
// which steer the lesson mode and the pattern material of the next lesson.
#include <string>
#include <vector>

#include "core/typing_statistics.hpp"

namespace ks {

std::vector<std::string> weak_pairs(const std::vector<SlowTransition>& slowest);

}  // namespace ks
