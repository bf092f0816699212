#pragma once
// The one-sentence remark shown after a sentence when no stronger message applies:
// slow spaces first, then slow punctuation, capitals, else the slowest pattern.
#include <string>

#include "core/typing_statistics.hpp"
#include "support/json.hpp"
#include "support/random.hpp"

namespace ks {

// From the slowest transitions and the keystroke log (array of keystroke entries);
// "" when there are no slow transitions.
std::string generate_insight(const std::vector<SlowTransition>& slowest, const Json& keystroke_log,
                             Random& random);

}  // namespace ks
