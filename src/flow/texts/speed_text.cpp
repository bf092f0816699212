/*
 * Formats speeds: a double is rounded half to even to one place, then written by format_speed;
 * JSON integers print unrounded.
 */
#include "flow/texts/speed_text.hpp"

#include "support/numbers.hpp"

namespace ks {

std::string speed_text(double wpm) { return format_speed(round_half_even(wpm, 1)); }

std::string speed_text(const Json& wpm) {
  if (!wpm.is_number()) return "0";
  if (wpm.is_number_integer()) return std::to_string(wpm.get<long long>());
  return speed_text(wpm.get<double>());
}

}  // namespace ks
