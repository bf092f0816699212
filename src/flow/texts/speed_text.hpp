#pragma once
// Speeds as the guide panel, the result card and the recent-speed line show them:
// rounded to one decimal, halves to even, written with exactly one decimal digit
// (42.0, 7.5).
#include <string>

#include "support/json.hpp"

namespace ks {

std::string speed_text(double wpm);
// A speed that could not be measured is the integer 0 and shows as "0", as does a
// value that is not a number.
std::string speed_text(const Json& wpm);

}  // namespace ks
