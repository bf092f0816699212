/*
 * Gives the same candidate reads and label gates on top of the shared json_fields accessors.
 * copy_or_null returns the stored value by value, and a missing field reads as its neutral value.
 */
#include "engine/candidate_gates.hpp"

#include "support/json_fields.hpp"

namespace ks {

double number_or_zero(const Json& candidate, const char* key) {
  return number_at(candidate, key).value_or(0.0);
}

Json copy_or_null(const Json& object, const char* key) {
  const Json* value = field_at(object, key);
  // field_at returns nullptr for an absent key, which becomes a JSON null.
  return value != nullptr ? *value : Json(nullptr);
}

bool is_pattern_type_usable(const Json& candidate) {
  const auto type = string_at(candidate, "pattern_type");
  return type == "digraph" || type == "trigraph";
}

bool is_history_confidence_usable(const Json& candidate) {
  const auto confidence = string_at(candidate, "history_confidence");
  return confidence == "medium" || confidence == "high";
}

bool is_uncertainty_usable(const Json& candidate) {
  const Json* uncertainty = field_at(candidate, "uncertainty");
  if (uncertainty == nullptr) return false;  // missing reads as "unknown"
  return *uncertainty != "high" && *uncertainty != "unknown";
}

bool seen_in_several_sessions(const Json& candidate) {
  // Two sightings in either the recent window or the long-term window pass; a stored count of 1.9
  // fails.
  return number_or_zero(candidate, "recent_session_count") >= 2 ||
         number_or_zero(candidate, "long_term_session_count") >= 2;
}

}  // namespace ks
