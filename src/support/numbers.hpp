#pragma once
// Number rounding and number-to-text with Python's exact semantics, since rounded
// values and their text go into files that other tools compare byte for byte.
#include <optional>
#include <string>

namespace ks {

// Python round(x, ndigits): the exact binary value rounded to ndigits decimals,
// halves to even (round(2.675, 2) == 2.67, round(0.125, 2) == 0.12).
double round_half_even(double x, int ndigits);

// The integer part of x (fraction dropped); nullopt when x is not finite or its
// integer does not fit a long long. Numbers read from files and arguments go through
// this before they become counts, since a plain cast of 1e30 is undefined.
std::optional<long long> checked_integer(double x);

// Python repr(float): shortest text that reads back exactly, always with a
// decimal point or exponent ("1.0", "0.1", "1e-05", "1e+16").
std::string format_float(double x);

// The same text written at `first`, which has room for kFloatTextMax characters;
// returns its end. For writers that print many numbers without a string each.
inline constexpr int kFloatTextMax = 32;
char* write_float(char* first, double x);

// printf-style fixed notation with the given decimals ("%.1f" for speeds).
std::string format_fixed(double x, int decimals);

// One-decimal speed text, as "%.1f".
std::string format_speed(double wpm);

}  // namespace ks
