#pragma once
// JSON values keep their key order; text output matches CPython's json.dumps
// (ensure_ascii, ", " and ": " separators, float repr), the format every file uses.
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ks {

using Json = nlohmann::ordered_json;

// The deepest nesting read or written. Far above any record, low enough that walking
// a value recursively never exhausts a thread's stack.
inline constexpr int kMaxJsonDepth = 512;

// Thrown by the writers for a value nested deeper than kMaxJsonDepth.
class JsonDepthError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One-line form used by JSON Lines records and request bodies.
std::string dumps(const Json& value);

// Pretty form with the given indent, as json.dumps(value, indent=n).
std::string dumps_indent(const Json& value, int indent);

// Appends the pretty form of a value that stands `level` indents deep inside an
// enclosing document, so a large document can be written one member at a time.
void append_indented(std::string& out, const Json& value, int indent, int level);

// Parses one JSON text as CPython's json.loads does (NaN and the infinities too, a
// lone surrogate escape kept); nullopt when it does not parse or is nested deeper
// than kMaxJsonDepth.
std::optional<Json> loads(std::string_view text);
// The same, saying why a text is refused, in json.loads's words and place:
// "Expecting ',' delimiter: line 1 column 9 (char 8)".
std::optional<Json> loads(std::string_view text, std::string& refusal);

// An object built member by member in the order added, for objects made in bulk or
// holding large values. An ordered object searches its members on every insert, and
// when its storage grows it copies every member (its pairs cannot be moved), so a
// large value added early is copied again and again. This reserves room up front and
// appends without searching or the temporary pairs of brace-list construction.
// Keys must be distinct.
class JsonMembers {
 public:
  explicit JsonMembers(std::size_t expected) { members_.reserve(expected); }
  JsonMembers& add(std::string key, Json value);
  Json take() { return Json(std::move(members_)); }

 private:
  Json::object_t members_;
};

// Parses one JSON text and returns it only when it is an object.
std::optional<Json> loads_object(std::string_view text);

}  // namespace ks
