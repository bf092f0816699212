/*
 * Computes the median and trimmed mean used for pattern entries, the confidence label of a clean
 * sample count, the median-first rule for reading one estimate back from an entry, and rounding to
 * JSON.
 */
#include "engine/robust_estimates.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "support/json_fields.hpp"
#include "support/numbers.hpp"

namespace ks {

// The vector is taken by value, so sorting leaves the caller's samples untouched. For example,
// 0.1, 0.4, 0.2, 0.3 sorts to middle values 0.2 and 0.3, giving a median of 0.25.
std::optional<double> calculate_median_value(std::vector<double> values) {
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  if (values.size() % 2 == 1) return values[mid];
  return (values[mid - 1] + values[mid]) / 2;
}

std::optional<double> calculate_trimmed_mean_value(std::vector<double> values, double trim_ratio) {
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  // With the default ratio of 0.1, nine values trim none (0.9 truncates to 0), and ten values trim
  // one from each end, averaging the middle eight. Trimming is skipped when it would leave
  // nothing, so the divisor is never zero for non-empty input.
  const double whole = std::trunc(static_cast<double>(values.size()) * trim_ratio);
  const std::size_t k = whole > 0 ? static_cast<std::size_t>(whole) : 0;
  auto first = values.begin();
  auto last = values.end();
  if (k > 0 && values.size() > 2 * k) {
    first += static_cast<std::ptrdiff_t>(k);
    last -= static_cast<std::ptrdiff_t>(k);
  }
  return std::accumulate(first, last, 0.0) / static_cast<double>(last - first);
}

std::string get_pattern_confidence_label(double n) {
  if (n >= 8) return "high";
  if (n >= 4) return "medium";
  if (n >= 2) return "low";
  if (n >= 1) return "very_low";
  return "none";
}

std::optional<double> get_pattern_estimate_value(const Json& pattern_entry) {
  for (const char* key : {"median_flight_time", "trimmed_mean_flight_time", "mean_flight_time"})
    if (auto value = number_at(pattern_entry, key)) return value;
  return std::nullopt;
}

Json rounded_or_null(const std::optional<double>& value, int decimals) {
  return value ? Json(round_half_even(*value, decimals)) : Json(nullptr);
}

}  // namespace ks
