#pragma once
// Weighs the current sentence's pattern estimates against the profile's saved ones:
// per pattern, current, recent and long-term estimates, evidence and a trend.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/pattern_history_items.hpp"
#include "support/json.hpp"

namespace ks {

inline constexpr const char* PATTERN_HISTORY_VERSION = "pattern_history_v1";
inline constexpr int PATTERN_HISTORY_RECENT_LIMIT = 8;

// A saved estimate and the evidence behind it (its effective sample count).
struct WeightedValue {
  std::optional<double> value;
  std::optional<double> weight;
};

// Sum of value x weight over sum of weight, over items with a value and a positive
// weight; nullopt when none qualifies.
std::optional<double> calculate_weighted_average_value(std::span<const WeightedValue> values);

// Labels of the total effective sample count: "high"/"medium"/"low"/"very_low"/"none"
// and "low"/"medium"/"high"/"unknown".
std::string get_history_confidence_label(double total_effective_sample_count);
std::string get_history_uncertainty_label(double total_effective_sample_count);

// "slower_than_recent", "faster_than_recent", "similar_to_recent" or "unknown".
std::string calculate_pattern_history_trend(std::optional<double> current_estimate,
                                            std::optional<double> recent_estimate,
                                            double current_effective_sample_count,
                                            double recent_effective_sample_count);

// The pattern history object from the current pattern summary and history items
// (newest first; at most max_sessions of them are used).
Json build_pattern_history_summary(const Json& current_summary,
                                   std::span<const PatternHistoryItem> history,
                                   int max_sessions = PATTERN_HISTORY_MAX_SESSIONS,
                                   int recent_session_limit = PATTERN_HISTORY_RECENT_LIMIT);

}  // namespace ks
