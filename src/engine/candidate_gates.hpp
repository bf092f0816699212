#pragma once
// Reads shared by targeting, the magic moment and the receipt over pattern-candidate
// entries, which may come from older runs: a missing field reads as its neutral value.
#include "support/json.hpp"

namespace ks {

// A number field of a candidate (booleans are not numbers), else 0.
double number_or_zero(const Json& candidate, const char* key);

// The field as stored, or null when the object lacks it.
Json copy_or_null(const Json& object, const char* key);

// The label gates both the override and the magic moment apply.
bool is_pattern_type_usable(const Json& candidate);
bool is_history_confidence_usable(const Json& candidate);
bool is_uncertainty_usable(const Json& candidate);
bool seen_in_several_sessions(const Json& candidate);

}  // namespace ks
