#pragma once
// Aggregations over the per-prompt statistics maps of a baseline check
// (`current_baseline_stats`, a JSON array), used when the check ends.
#include <string>

#include "support/json.hpp"

namespace ks {

// Mean of the numbers under `key` (maps without it, or with null, are left out);
// null when there is none.
Json average_baseline_stat(const Json& current_baseline_stats, const std::string& key);

// Sum of the maps' `errors`, 0 for a map without it.
Json total_baseline_errors(const Json& current_baseline_stats);

// "high" if any map says so, else "medium" if any does, else "low".
std::string strongest_baseline_error_pressure(const Json& current_baseline_stats);

}  // namespace ks
