#pragma once
// Tolerant reads of pattern-candidate entries: stored objects may come from older
// runs or other tools, so a missing or mistyped field reads as its neutral value.
#include <string>

#include "support/json.hpp"

namespace ks {

// The field when it is a number (not a boolean), else 0.
double number_field(const Json& object, const char* key);

// The field when it is text, else "".
std::string text_field(const Json& object, const char* key);

// The field as stored, or null when the object lacks it.
Json field_or_null(const Json& object, const char* key);

// The candidates array of a pattern candidates object; an empty array for any other shape.
const Json& candidate_entries(const Json& candidates);

// The label gates shared by targeting and the magic moment.
bool is_pattern_type_usable(const Json& candidate);
bool is_history_confidence_usable(const Json& candidate);
bool is_uncertainty_usable(const Json& candidate);
bool seen_in_several_sessions(const Json& candidate);

}  // namespace ks
