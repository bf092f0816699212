#pragma once
// The one-sentence remark shown after a sentence when no stronger message applies:
// slow spaces first, then slow punctuation, capitals, else the slowest pattern.
#include <string>

#include "support/json.hpp"
#include "support/random.hpp"

namespace ks {

// From the slowest-transitions list (array, slowest first) and the keystroke log (array of
// keystroke entries); "" when the list is empty.
std::string generate_insight(const Json& slowest, const Json& keystroke_log, Random& random);

}  // namespace ks
