/*
 * Adds JSON numbers as the summaries need them. It uses exact 64-bit integer addition while every
 * value is an integer that fits, and a Neumaier compensated float sum from the first float, or the
 * first overflow, onward. CompensatedSum keeps the running total and the lost low-order part
 * apart, and it joins them only when the result is read.
 */
#include "records/summary_sum.hpp"

#include <cmath>
#include <cstdint>
#include <optional>

namespace ks {
namespace {

struct CompensatedSum {
  double total = 0.0;
  double compensation = 0.0;

  void add(double x) {
    const double t = total + x;
    // The larger magnitude is subtracted first so that the rounding error is recovered. For
    // example, with total = 1e16 and x = 1.0, t rounds to 1e16 and the compensation gains exactly
    // 1.0.
    if (std::fabs(total) >= std::fabs(x)) {
      compensation += (total - t) + x;
    } else {
      compensation += (x - t) + total;
    }
    total = t;
  }
  double result() const {
    // A non-finite compensation, as after adding an infinity, is dropped, and the plain total is
    // returned.
    return compensation != 0.0 && std::isfinite(compensation) ? total + compensation : total;
  }
};

// Exact integer value of n when it fits in 64 bits.
std::optional<std::int64_t> small_integer(const Json& n) {
  if (n.is_number_unsigned()) {
    const auto u = n.get<std::uint64_t>();
    // An unsigned value above INT64_MAX is treated as a non-integer, so it moves the sum to
    // floating point.
    if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (n.is_number_integer()) return n.get<std::int64_t>();
  return std::nullopt;
}

}  // namespace

double sum_floats(const std::vector<double>& values) {
  CompensatedSum sum;
  for (double v : values) sum.add(v);
  return sum.result();
}

Json sum_numbers(const std::vector<Json>& numbers) {
  std::int64_t integer = 0;
  bool floating = false;
  CompensatedSum sum;
  for (const Json& n : numbers) {
    if (!n.is_number()) continue;
    if (floating) {
      sum.add(n.get<double>());
      continue;
    }
    std::int64_t next = 0;
    const auto value = small_integer(n);
    if (value && !__builtin_add_overflow(integer, *value, &next)) {
      integer = next;
      continue;
    }
    // The first float (or an integer too large to add exactly) turns the sum into a float.
    floating = true;
    // The float sum starts from the exact integer sum so far plus the current value. For example,
    // [2, 3, 0.5] gives 5 + 0.5 = 5.5.
    sum.total = static_cast<double>(integer) + n.get<double>();
  }
  if (floating) return sum.result();
  return integer;
}

}  // namespace ks
