#pragma once
// One line of a JSON Lines file under the common reading rule (strip, skip empty,
// skip what does not parse or is not an object), read for a few top-level members.
// A line in the usual shape is checked and read in a single pass without building
// the record; anything unusual goes to the full parser, so the outcome never
// differs from read_json_lines.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "support/json.hpp"
#include "support/json_object_scan.hpp"

namespace ks {

enum class JsonLineKind { blank, unparsable, not_object, object };

struct JsonLineScan {
  JsonLineKind kind = JsonLineKind::blank;
  // For an object: empty when `fields` were filled by the single pass (their texts
  // may point into the line or into `stripped`), or the whole parsed object.
  std::optional<Json> parsed;
  std::string stripped;  // the line without surrounding white space, when it had some
};

// Fills `out` (and `fields` on the single-pass path). Keep `out` in place while
// `fields` are used.
void scan_json_line(std::string_view line, std::span<ScannedField> fields, JsonLineScan& out);

// The line's object reduced to the named top-level members (in the order named,
// absent ones left out), or nullopt when the rule skips the line; `kind` tells why.
std::optional<Json> read_json_line_fields(std::string_view line,
                                          std::span<const std::string_view> keys,
                                          JsonLineKind* kind = nullptr);

}  // namespace ks
