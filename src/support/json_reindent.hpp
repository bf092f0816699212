#pragma once
// Pretty-printing a JSON text that is already in dumps()'s compact form, by moving
// bytes instead of building values: the output is exactly what append_indented
// prints for loads(text). Texts in any other form (other spacing, escapes or number
// spellings, duplicate keys, deep nesting) are declined, and the caller parses and
// prints them; the program's own files are nearly always in the compact form.
#include <string>
#include <string_view>

namespace ks {

// Top-level members of an object handled on the way.
struct ReindentTop {
  std::string_view drop_key{};     // a member left out of the output (none when empty)
  std::string_view capture_key{};  // a member whose value's text is kept in `captured`
  std::string_view captured{};     // that text, as it stands in the input
  bool captured_found = false;
};

// Appends the indented text and returns true, or returns false and leaves `out` as it
// was. `indent` and `level` as for append_indented.
bool reindent_compact_json(std::string& out, std::string_view text, int indent, int level,
                           ReindentTop* top = nullptr);

}  // namespace ks
