#include "support/numbers.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

std::optional<long long> round_to_int(double x) {
  if (!std::isfinite(x)) return std::nullopt;
  return checked_integer(std::nearbyint(x));
}

std::string format_float(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  if (x == 0.0) return std::signbit(x) ? "-0.0" : "0.0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  // sci is "[-]d[.ddd]e[+-]XX": split into sign, digits and exponent.
  std::string sign;
  std::size_t pos = 0;
  if (sci[0] == '-') {
    sign = "-";
    pos = 1;
  }
  const std::size_t epos = sci.find('e');
  std::string mantissa = sci.substr(pos, epos - pos);
  const int exponent = std::atoi(sci.c_str() + epos + 1);
  std::string digits;
  for (char c : mantissa)
    if (c != '.') digits += c;
  const int ndigits = static_cast<int>(digits.size());

  if (exponent < -4 || exponent >= 16) {
    std::string out = sign + digits.substr(0, 1);
    if (ndigits > 1) out += "." + digits.substr(1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + exp;
  }
  // Fixed notation: the decimal point sits after exponent+1 digits.
  const int point = exponent + 1;
  std::string out = sign;
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= ndigits) {
    out += digits;
    out.append(static_cast<std::size_t>(point - ndigits), '0');
    out += ".0";
  } else {
    out += digits.substr(0, static_cast<std::size_t>(point)) + "." +
           digits.substr(static_cast<std::size_t>(point));
  }
  return out;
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
