#pragma once
// One line of a JSON Lines file under the common reading rule (strip, skip empty,
// skip what does not parse or is not an object), read for a few top-level members.
// A line in the usual shape is checked and read in a single pass without building
// the record; anything unusual goes to the full parser, so the outcome never
// differs from read_json_lines.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// One line scanned once for every top-level member that several readers want, so each
// reader takes its members without scanning the line again: `fields(keys)` gives what
// read_json_line_fields(line, keys) gives, for any keys among those scanned, and a
// member's value is parsed at most once however many readers take it.
class JsonLineFields {
 public:
  // The keys to scan each line for; they must outlive this object.
  explicit JsonLineFields(std::span<const std::string_view> keys);
  JsonLineFields(const JsonLineFields&) = delete;
  JsonLineFields& operator=(const JsonLineFields&) = delete;

  // Scans the next line, which must stay in place while this one is read; `offset` is
  // where it starts in its file, for readers that read part of it again later.
  void scan(std::string_view line, std::uint64_t offset = 0);

  std::string_view line() const { return line_; }
  std::uint64_t offset() const { return offset_; }
  // What scan_json_line gave for the line: its `parsed` holds the whole object when the
  // single pass gave up.
  const JsonLineScan& line_scan() const { return scan_; }
  // The scanned member of `key` (empty `raw` when absent); nullptr when `key` was not
  // scanned for. Meaningful only when line_scan() is an object without `parsed`.
  const ScannedField* field(std::string_view key) const;
  // Where the scanned member's text lies in the file (from offset()): nullopt when it is
  // absent or was not read from the line as given (one with white space around it).
  struct FileSpan {
    std::uint64_t offset = 0;
    std::size_t length = 0;
  };
  std::optional<FileSpan> file_span(std::string_view key) const;
  // As read_json_line_fields(line(), keys, kind); every key must be among those scanned.
  std::optional<Json> fields(std::span<const std::string_view> keys,
                             JsonLineKind* kind = nullptr) const;

 private:
  const Json* value_of(std::size_t i) const;
  const JsonLineScan& whole() const;

  std::vector<ScannedField> fields_;
  std::string_view line_;
  std::uint64_t offset_ = 0;
  JsonLineScan scan_;
  // Per member: not parsed yet, or parsed (nullopt when its text alone does not parse).
  mutable std::vector<std::optional<std::optional<Json>>> values_;
  // The line fully parsed, for readers one of whose members does not parse alone.
  mutable std::optional<JsonLineScan> whole_;
};

}  // namespace ks
