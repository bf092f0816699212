#include "support/numbers.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace ks {

double round_half_even(double x, int ndigits) {
  if (!std::isfinite(x)) return x;
  if (ndigits > 300) return x;
  // glibc prints the exact binary value and rounds ties to even, which is
  // precisely Python's correctly rounded round().
  const int needed = std::snprintf(nullptr, 0, "%.*f", ndigits, x);
  std::string buf(static_cast<std::size_t>(needed) + 1, '\0');
  std::snprintf(buf.data(), buf.size(), "%.*f", ndigits, x);
  double r = std::strtod(buf.c_str(), nullptr);
  if (r == 0.0) r = std::copysign(0.0, x);
  return r;
}

std::optional<long long> checked_integer(double x) {
  // 2^63 is exact as a double; every double below it in size converts exactly.
  constexpr double kLimit = 9223372036854775808.0;
  if (!std::isfinite(x)) return std::nullopt;
  const double whole = std::trunc(x);
  if (whole >= kLimit || whole < -kLimit) return std::nullopt;
  return static_cast<long long>(whole);
}

char* write_float(char* first, double x) {
  const auto put = [&first](std::string_view text) {
    first = std::copy(text.begin(), text.end(), first);
  };
  if (std::isnan(x)) {
    put("nan");
    return first;
  }
  if (std::isinf(x)) {
    put(x > 0 ? "inf" : "-inf");
    return first;
  }
  if (x == 0.0) {
    put(std::signbit(x) ? "-0.0" : "0.0");
    return first;
  }
  // The shortest digits come as "[-]d[.ddd]e[+-]XX"; they are laid out again below.
  char sci[32];
  const char* const sci_end =
      std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific).ptr;
  const char* p = sci;
  if (*p == '-') {
    *first++ = '-';
    ++p;
  }
  char digits[20];
  int ndigits = 0;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits[ndigits++] = *p;
  ++p;  // past 'e'
  const bool negative_exponent = *p == '-';
  ++p;  // past the exponent's sign, which to_chars always writes
  int magnitude = 0;
  for (; p != sci_end; ++p) magnitude = magnitude * 10 + (*p - '0');
  const int exponent = negative_exponent ? -magnitude : magnitude;
  const auto put_digits = [&first, &digits](int from, int to) {
    first = std::copy(digits + from, digits + to, first);
  };

  if (exponent < -4 || exponent >= 16) {
    put_digits(0, 1);
    if (ndigits > 1) {
      *first++ = '.';
      put_digits(1, ndigits);
    }
    *first++ = 'e';
    *first++ = negative_exponent ? '-' : '+';
    if (magnitude < 10) *first++ = '0';
    return std::to_chars(first, first + 3, magnitude).ptr;
  }
  // Fixed notation: the decimal point sits after exponent+1 digits.
  const int point = exponent + 1;
  if (point <= 0) {
    put("0.");
    first = std::fill_n(first, -point, '0');
    put_digits(0, ndigits);
  } else if (point >= ndigits) {
    put_digits(0, ndigits);
    first = std::fill_n(first, point - ndigits, '0');
    put(".0");
  } else {
    put_digits(0, point);
    *first++ = '.';
    put_digits(point, ndigits);
  }
  return first;
}

std::string format_float(double x) {
  char buf[kFloatTextMax];
  return {buf, write_float(buf, x)};
}

std::string format_fixed(double x, int decimals) {
  const int needed = std::snprintf(nullptr, 0, "%.*f", decimals, x);
  std::string buf(static_cast<std::size_t>(needed) + 1, '\0');
  std::snprintf(buf.data(), buf.size(), "%.*f", decimals, x);
  buf.resize(static_cast<std::size_t>(needed));
  return buf;
}

std::string format_speed(double wpm) { return format_fixed(wpm, 1); }

}  // namespace ks
