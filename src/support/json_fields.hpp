#pragma once
// Tolerant reads of record fields: records come from files that older versions or
// people may have written, so a missing or mistyped field reads as absent.
#include <optional>
#include <string>

#include "support/json.hpp"

namespace ks {

// The value under key when object is an object holding it; nullptr otherwise.
const Json* field_at(const Json& object, const char* key);

// A finite number: files may hold NaN and the infinities (json.dumps writes them),
// and a value computed from one would spread them into every later record, so
// readers of figures treat them as "not a number".
bool is_finite_number(const Json& value);

// A finite number (booleans are not numbers) under key, as double.
std::optional<double> number_at(const Json& object, const char* key);

// True only when the value under key is the boolean true.
bool is_true_at(const Json& object, const char* key);

// The text under key, or fallback when absent or not a text.
std::string string_at(const Json& object, const char* key, const std::string& fallback = "");

// The array under key, or an empty array when absent or not an array.
const Json& array_at(const Json& object, const char* key);

// The object under key, or an empty object when absent or not an object.
const Json& object_at(const Json& object, const char* key);

// A JSON number for an optional value: null when absent.
Json number_or_null(const std::optional<double>& value);

}  // namespace ks
