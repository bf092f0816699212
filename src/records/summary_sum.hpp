#pragma once
// Sums as the summaries define them: integers stay integers until a float joins,
// and floats are added with Neumaier's compensation, so a mean does not drift
// with the order or number of values.
#include <vector>

#include "support/json.hpp"

namespace ks {

// Sum of JSON numbers; the integer 0 for an empty list. Non-numbers are skipped.
Json sum_numbers(const std::vector<Json>& numbers);

// Compensated sum of floating-point values.
double sum_floats(const std::vector<double>& values);

}  // namespace ks
