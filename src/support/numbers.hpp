#pragma once
// Number rounding and number-to-text with Python's exact semantics, since rounded
// values and their text go into files that other tools compare byte for byte.
#include <string>

namespace ks {

// Python round(x, ndigits): the exact binary value rounded to ndigits decimals,
// halves to even (round(2.675, 2) == 2.67, round(0.125, 2) == 0.12).
double round_half_even(double x, int ndigits);

// Python round(x) with no digits: nearest integer, halves to even.
long long round_to_int(double x);

// Python repr(float): shortest text that reads back exactly, always with a
// decimal point or exponent ("1.0", "0.1", "1e-05", "1e+16").
std::string format_float(double x);

// printf-style fixed notation with the given decimals ("%.1f" for speeds).
std::string format_fixed(double x, int decimals);

// One-decimal speed text, as "%.1f".
std::string format_speed(double wpm);

}  // namespace ks
