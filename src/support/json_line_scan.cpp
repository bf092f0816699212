/*
 * scan_json_line applies the reading rule to one line. It strips only a line not already framed by
 * braces, tries the single-pass scanner, and hands the line to the full parser when the scan gives
 * up. read_json_line_fields and JsonLineFields::fields then build the wanted members from the
 * scanned texts; when one of those texts does not parse alone, they parse the whole line and pick
 * from it instead. JsonLineFields keeps one scan per line and caches each member's parse and the
 * whole parse until the next scan() call.
 */
#include "support/json_line_scan.hpp"

#include <vector>

#include "support/text.hpp"

namespace ks {
namespace {

bool braced(std::string_view s) { return s.size() >= 2 && s.front() == '{' && s.back() == '}'; }

void parse_whole(std::string_view line, JsonLineScan& out) {
  out.parsed = loads(line);
  if (!out.parsed) {
    out.kind = JsonLineKind::unparsable;
  } else if (!out.parsed->is_object()) {
    out.kind = JsonLineKind::not_object;
    // parsed is left holding only objects, so callers may dereference it whenever kind is object.
    out.parsed.reset();
  } else {
    out.kind = JsonLineKind::object;
  }
}

Json pick(const Json& object, std::span<const std::string_view> keys) {
  Json picked = Json::object();
  for (std::string_view key : keys) {
    const auto it = object.find(std::string(key));
    // Members come out in the order of keys, not of the line, and a key the object lacks is left
    // out.
    if (it != object.end()) picked[std::string(key)] = *it;
  }
  return picked;
}

// The members' values from the texts the single pass found; nullopt if one does
// not parse on its own, which the single pass rules out.
std::optional<Json> from_fields(std::span<const ScannedField> fields) {
  Json picked = Json::object();
  for (const ScannedField& field : fields) {
    if (field.raw.empty()) continue;
    auto value = loads(field.raw);
    if (!value) return std::nullopt;
    picked[std::string(field.key)] = std::move(*value);
  }
  return picked;
}

}  // namespace

void scan_json_line(std::string_view line, std::span<ScannedField> fields, JsonLineScan& out) {
  out = JsonLineScan{};
  // A line that starts with '{' and ends with '}' has nothing to strip.
  if (!braced(line)) {
    out.stripped = strip(line);
    line = out.stripped;
    // kind stays blank from the reset above.
    if (line.empty()) return;
    if (!braced(line)) return parse_whole(line, out);
  }
  if (scan_object_fields(line, fields)) {
    out.kind = JsonLineKind::object;
    return;
  }
  parse_whole(line, out);
}

std::optional<Json> read_json_line_fields(std::string_view line,
                                          std::span<const std::string_view> keys,
                                          JsonLineKind* kind) {
  std::vector<ScannedField> fields;
  fields.reserve(keys.size());
  for (std::string_view key : keys) fields.push_back({key});
  JsonLineScan scan;
  scan_json_line(line, fields, scan);
  if (scan.kind == JsonLineKind::object && !scan.parsed) {
    if (auto picked = from_fields(fields)) {
      if (kind) *kind = scan.kind;
      return picked;
    }
    // Falls back to the same text that was scanned, so kind and the members then come from the
    // full parser.
    parse_whole(scan.stripped.empty() ? line : std::string_view(scan.stripped), scan);
  }
  if (kind) *kind = scan.kind;
  if (scan.kind != JsonLineKind::object) return std::nullopt;
  return pick(*scan.parsed, keys);
}

JsonLineFields::JsonLineFields(std::span<const std::string_view> keys) {
  fields_.reserve(keys.size());
  for (std::string_view key : keys) fields_.emplace_back(key);
  // One cache slot per scanned key, indexed like fields_, so value_of can find a member's slot by
  // its position.
  values_.resize(keys.size());
}

void JsonLineFields::scan(std::string_view line, std::uint64_t offset) {
  line_ = line;
  offset_ = offset;
  scan_json_line(line, fields_, scan_);
  // Cached parses belong to the previous line and must not carry over to this one.
  for (auto& value : values_) value.reset();
  whole_.reset();
}

const ScannedField* JsonLineFields::field(std::string_view key) const {
  for (const ScannedField& f : fields_)
    if (f.key == key) return &f;
  return nullptr;
}

std::optional<JsonLineFields::FileSpan> JsonLineFields::file_span(std::string_view key) const {
  const ScannedField* f = field(key);
  // A line with white space around it was scanned from a stripped copy.
  if (!f || f->raw.empty() || scan_.kind != JsonLineKind::object || scan_.parsed ||
      !scan_.stripped.empty())
    return std::nullopt;
  // Example: a line at file offset 1000 whose member text starts 7 bytes in and is 5 bytes long
  // gives {1007, 5}.
  return FileSpan{offset_ + static_cast<std::uint64_t>(f->raw.data() - line_.data()),
                  f->raw.size()};
}

const Json* JsonLineFields::value_of(std::size_t i) const {
  // The outer optional marks whether the text was parsed, and the inner one holds the result, so a
  // failed parse is not tried again.
  if (!values_[i]) values_[i] = loads(fields_[i].raw);
  return *values_[i] ? &**values_[i] : nullptr;
}

// The line as read_json_line_fields reads it when one of its members' texts does not
// parse alone: parsed whole, which decides its kind for that reader.
const JsonLineScan& JsonLineFields::whole() const {
  if (!whole_) {
    whole_.emplace();
    parse_whole(scan_.stripped.empty() ? line_ : std::string_view(scan_.stripped), *whole_);
  }
  return *whole_;
}

std::optional<Json> JsonLineFields::fields(std::span<const std::string_view> keys,
                                           JsonLineKind* kind) const {
  if (scan_.kind == JsonLineKind::object && !scan_.parsed) {
    Json picked = Json::object();
    bool all_read = true;
    for (std::string_view key : keys) {
      const ScannedField* f = field(key);
      // An absent member, or a key that was not scanned for, is simply left out here.
      if (!f || f->raw.empty()) continue;
      const Json* value = value_of(static_cast<std::size_t>(f - fields_.data()));
      if (!value) {
        all_read = false;
        break;
      }
      picked[std::string(key)] = *value;
    }
    if (all_read) {
      if (kind) *kind = scan_.kind;
      return picked;
    }
  }
  // When the single pass succeeded but a member failed to parse alone, the cached whole parse
  // decides; otherwise scan_ already holds the parser's outcome.
  const JsonLineScan& read = scan_.kind == JsonLineKind::object && !scan_.parsed ? whole() : scan_;
  if (kind) *kind = read.kind;
  if (read.kind != JsonLineKind::object) return std::nullopt;
  return pick(*read.parsed, keys);
}

}  // namespace ks
