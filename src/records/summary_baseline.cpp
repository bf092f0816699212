/*
 * Reduces the baseline check's array of per-prompt maps to a mean, a total and a strongest
 * pressure level. Elements that are not maps are skipped, and so are values of the wrong type.
 */
#include "records/summary_baseline.hpp"

#include <vector>

#include "records/summary_sum.hpp"

namespace ks {
namespace {

// The numbers stored under key in the maps of the list, in order.
std::vector<Json> numbers_under(const Json& stats, const std::string& key) {
  std::vector<Json> values;
  if (!stats.is_array()) return values;
  for (const Json& map : stats) {
    if (!map.is_object()) continue;
    const auto it = map.find(key);
    if (it != map.end() && it->is_number()) values.push_back(*it);
  }
  return values;
}

// The match is exact, so a level spelled in any other case is not counted.
bool any_pressure(const Json& stats, const char* level) {
  if (!stats.is_array()) return false;
  for (const Json& map : stats) {
    if (!map.is_object()) continue;
    const auto it = map.find("error_pressure");
    if (it != map.end() && it->is_string() && it->get_ref<const std::string&>() == level)
      return true;
  }
  return false;
}

}  // namespace

Json average_baseline_stat(const Json& current_baseline_stats, const std::string& key) {
  const std::vector<Json> values = numbers_under(current_baseline_stats, key);
  // Gives null when no map has a number under the key, instead of dividing by zero.
  if (values.empty()) return nullptr;
  return sum_numbers(values).get<double>() / static_cast<double>(values.size());
}

Json total_baseline_errors(const Json& current_baseline_stats) {
  return sum_numbers(numbers_under(current_baseline_stats, "errors"));
}

// The order of the checks gives high precedence over medium. An empty list, or one with no
// matching label, yields "low".
std::string strongest_baseline_error_pressure(const Json& current_baseline_stats) {
  if (any_pressure(current_baseline_stats, "high")) return "high";
  if (any_pressure(current_baseline_stats, "medium")) return "medium";
  return "low";
}

}  // namespace ks
