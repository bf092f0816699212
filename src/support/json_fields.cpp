/*
 * Each reader looks its key up through field_at, which gives nullptr for a non-object or a missing
 * key. It then checks the value's type and falls back to absent, a default text or a shared empty
 * container, so no read throws on a malformed record.
 */
#include "support/json_fields.hpp"

#include <cmath>

namespace ks {

const Json* field_at(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

bool is_finite_number(const Json& value) {
  // Integers are always finite, so only a float is checked: 3 passes, while NaN or an infinity
  // reads as absent.
  return value.is_number() && (!value.is_number_float() || std::isfinite(value.get<double>()));
}

std::optional<double> number_at(const Json& object, const char* key) {
  const Json* value = field_at(object, key);
  if (value == nullptr || !is_finite_number(*value)) return std::nullopt;
  return value->get<double>();
}

bool is_true_at(const Json& object, const char* key) {
  const Json* value = field_at(object, key);
  return value != nullptr && value->is_boolean() && value->get<bool>();
}

std::string string_at(const Json& object, const char* key, const std::string& fallback) {
  const Json* value = field_at(object, key);
  return value != nullptr && value->is_string() ? value->get<std::string>() : fallback;
}

const Json& array_at(const Json& object, const char* key) {
  // A function-local static, so the reference handed back for a missing array stays valid after
  // the call returns.
  static const Json empty = Json::array();
  const Json* value = field_at(object, key);
  return value != nullptr && value->is_array() ? *value : empty;
}

const Json& object_at(const Json& object, const char* key) {
  static const Json empty = Json::object();
  const Json* value = field_at(object, key);
  return value != nullptr && value->is_object() ? *value : empty;
}

Json number_or_null(const std::optional<double>& value) {
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace ks
