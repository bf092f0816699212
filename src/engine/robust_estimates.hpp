#pragma once
// Small estimators of a pattern's typical flight time that one slow keystroke cannot
// drag far, and the rule that picks one estimate out of a pattern entry.
#include <optional>
#include <string>
#include <vector>

#include "support/json.hpp"

namespace ks {

// Median; the mean of the two middle values for an even count; nullopt when empty.
std::optional<double> calculate_median_value(std::vector<double> values);

// Mean after dropping the floor(count * trim_ratio) smallest and largest values (only
// when that leaves something); nullopt when empty.
std::optional<double> calculate_trimmed_mean_value(std::vector<double> values,
                                                   double trim_ratio = 0.1);

// "high" (8+), "medium" (4-7), "low" (2-3), "very_low" (1), "none" (0) clean samples.
std::string get_pattern_confidence_label(double clean_sample_count);

// First numeric of median, trimmed mean and mean flight time of a pattern entry.
std::optional<double> get_pattern_estimate_value(const Json& pattern_entry);

// Value rounded half to even to the given decimals, or null.
Json rounded_or_null(const std::optional<double>& value, int decimals);

}  // namespace ks
