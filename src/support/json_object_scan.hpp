#pragma once
// A single-pass checker for one JSON object text that captures the raw text of
// chosen top-level members and counts the entries of those that are arrays,
// without building any value. It only ever answers "certainly valid"; it gives up
// (false) on invalid text and on rare forms (non-ASCII bytes, escaped keys, lone
// surrogates, huge numbers, deep nesting), which the full parser then decides.
#include <cstddef>
#include <span>
#include <string_view>

namespace ks {

// One wanted top-level member and, after a scan, what was found.
struct ScannedField {
  // Not explicit, so a list of fields can be written as a list of keys.
  ScannedField(std::string_view wanted = {}) : key(wanted) {}

  std::string_view key;
  std::string_view raw;   // the value's JSON text; empty when the key is absent
  bool escaped = false;   // a string value that holds backslash escapes
  std::size_t count = 0;  // entries when the value is an array, else 0
};

// Clears and fills `fields`. Duplicate keys keep the last value, as the full parser does.
bool scan_object_fields(std::string_view text, std::span<ScannedField> fields);

}  // namespace ks
