#pragma once
// How a sentence's slow patterns compare with the previous sentence's, and the texts the
// completion shows about it: variation remarks, the speed change and the recent speeds.
#include <string>
#include <vector>

#include "core/typing_statistics.hpp"
#include "support/json.hpp"

namespace ks {

// A change ratio above this is worsening, below its negative improving.
inline constexpr double TREND_THRESHOLD = 0.1;

struct PatternTrends {
  std::vector<std::string> messages;  // one variation remark per compared pattern
  std::vector<std::string> worsening;
  std::vector<std::string> improving;
  std::vector<std::string> stable;
};

// Pattern text -> average flight time, in list order.
Json current_pattern_averages(const std::vector<SlowTransition>& slowest);

// Compares the patterns of `current` that have a non-zero previous average.
PatternTrends compare_pattern_averages(const Json& current, const Json& previous);

// "⬆️ +1.5 (Improving!)", "⬇️ -2.25 (Slower)" or "➡️ 0 (No change)".
std::string format_speed_change(double change);

// Speeds with one decimal (an unmeasurable integer 0 as "0"), joined by ", ".
std::string format_recent_speeds(const std::vector<Json>& speeds);

}  // namespace ks
