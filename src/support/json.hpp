#pragma once
// JSON values keep their key order; text output matches CPython's json.dumps
// (ensure_ascii, ", " and ": " separators, float repr), the format every file uses.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace ks {

using Json = nlohmann::ordered_json;

// One-line form used by JSON Lines records and request bodies.
std::string dumps(const Json& value);

// Pretty form with the given indent, as json.dumps(value, indent=n).
std::string dumps_indent(const Json& value, int indent);

// Parses one JSON text; nullopt when it does not parse.
std::optional<Json> loads(std::string_view text);

// Parses one JSON text and returns it only when it is an object.
std::optional<Json> loads_object(std::string_view text);

}  // namespace ks
