/*
 * Reads pattern-candidate JSON without throwing: a non-object, a missing key or a wrong type
 * yields 0, "" or null. The label gates are built on these reads, so a field that is absent or
 * badly typed simply fails its gate.
 */
#include "engine/candidate_fields.hpp"

namespace ks {

double number_field(const Json& object, const char* key) {
  if (!object.is_object()) return 0.0;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return 0.0;
  return it->get<double>();
}

std::string text_field(const Json& object, const char* key) {
  if (!object.is_object()) return "";
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return "";
  return it->get<std::string>();
}

Json field_or_null(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? Json(nullptr) : *it;
}

// The function returns a reference, so malformed input needs an object that outlives the call,
// hence the static empty array.
const Json& candidate_entries(const Json& candidates) {
  static const Json empty = Json::array();
  if (!candidates.is_object()) return empty;
  const auto it = candidates.find("candidates");
  if (it == candidates.end() || !it->is_array()) return empty;
  return *it;
}

bool is_pattern_type_usable(const Json& candidate) {
  const auto type = text_field(candidate, "pattern_type");
  // Any other label, including a missing one read as "", fails.
  return type == "digraph" || type == "trigraph";
}

bool is_history_confidence_usable(const Json& candidate) {
  const auto confidence = text_field(candidate, "history_confidence");
  return confidence == "medium" || confidence == "high";
}

bool is_uncertainty_usable(const Json& candidate) {
  const Json uncertainty = field_or_null(candidate, "uncertainty");
  if (uncertainty.is_null()) return false;  // missing reads as "unknown"
  return uncertainty != "high" && uncertainty != "unknown";
}

bool seen_in_several_sessions(const Json& candidate) {
  // Either session window alone is enough; absent counts read as 0 and fail.
  return number_field(candidate, "recent_session_count") >= 2 ||
         number_field(candidate, "long_term_session_count") >= 2;
}

}  // namespace ks
