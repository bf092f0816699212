/*
 * Reads the summary facts of one session line by the cheapest route that still agrees with the
 * full parser. The line scanner captures the raw text of the six members, and the small decoders
 * here turn that text into SessionFacts. A raw value they cannot take directly is parsed on its
 * own. If that parse fails, the whole line goes to parse_session_line. Both overloads keep the
 * same order: a non-object is skipped, then a record the scanner already built is used, then the
 * raw fields are tried, and the full parse comes last.
 */
#include "records/session_scan_line.hpp"

#include <array>
#include <charconv>
#include <system_error>

#include "support/json_line_scan.hpp"
#include "support/json_lines.hpp"
#include "support/text.hpp"

namespace ks {

namespace {

// The members the summary facts come from, in the order of SESSION_FACT_FIELDS.
enum Field { kUser, kDuration, kKeystrokes, kErrorEvents, kClean, kPressure, kFieldCount };

// The scanner checks a value's syntax, not every limit of the parser (a number such as
// 1e400 is well formed but overflows), so a value that does not parse on its own is
// reported and the whole line goes to the full parser instead.
struct ValueRefused {};

// The throw unwinds to facts_from_scan, which answers nullopt so that the caller falls back to
// parsing the whole line.
Json parsed_value(std::string_view raw) {
  auto value = loads(raw);
  if (!value) throw ValueRefused{};
  return std::move(*value);
}

std::optional<std::string> user_from_raw(std::string_view raw, bool escaped) {
  // Empty raw text means the key was absent, and the user is then "Guest".
  if (raw.empty()) return "Guest";
  // Without escapes, the text between the quotes is the value itself, e.g. "ana" gives ana.
  // Escaped strings and non-string values go through record_user on a one-member object, so its
  // rules decide them.
  if (raw.front() == '"' && !escaped) return std::string(raw.substr(1, raw.size() - 2));
  Json holder = Json::object();
  holder["user"] = parsed_value(raw);
  return record_user(holder);
}

RecordedPressure pressure_from_raw(std::string_view raw, bool escaped) {
  // An absent or non-string pressure is other, as in session_facts_from_record.
  if (raw.empty() || raw.front() != '"') return RecordedPressure::other;
  if (!escaped) return error_pressure_from_text(raw.substr(1, raw.size() - 2));
  const Json text = parsed_value(raw);
  return text.is_string() ? error_pressure_from_text(text.get<std::string>())
                          : RecordedPressure::other;
}

SessionDuration duration_from_raw(std::string_view raw) {
  SessionDuration d;
  // Text that cannot start a JSON number (a string, true, null, or an absent key) leaves the
  // integer 0.
  if (raw.empty() || !(raw.front() == '-' || (raw.front() >= '0' && raw.front() <= '9'))) return d;
  const char* first = raw.data();
  const char* last = raw.data() + raw.size();
  // With no '.', 'e' or 'E' the value is read as an integer, which must consume the whole text.
  // 99999999999999999999 overflows int64, so it goes to the parser, where it may end up unsigned
  // or float.
  if (raw.find_first_of(".eE") == std::string_view::npos) {
    const auto [ptr, ec] = std::from_chars(first, last, d.integer);
    if (ec == std::errc() && ptr == last) return d;
    return session_duration_from_json(parsed_value(raw));
  }
  d.is_float = true;
  // A float that from_chars refuses, such as 1e400, reaches parsed_value, which throws when loads
  // refuses it.
  const auto [ptr, ec] = std::from_chars(first, last, d.real);
  if (ec == std::errc() && ptr == last) return d;
  return session_duration_from_json(parsed_value(raw));
}

std::optional<SessionFacts> facts_from_scan(const std::array<ScannedField, kFieldCount>& scan) {
  try {
    SessionFacts facts;
    facts.user = user_from_raw(scan[kUser].raw, scan[kUser].escaped);
    SessionFigures& f = facts.figures;
    f.duration = duration_from_raw(scan[kDuration].raw);
    f.keystroke_count = scan[kKeystrokes].count;
    f.error_event_count = scan[kErrorEvents].count;
    // Only the literal true counts; false, 1, "true" and an absent key are all false.
    f.completed_clean = scan[kClean].raw == "true";
    f.error_pressure = pressure_from_raw(scan[kPressure].raw, scan[kPressure].escaped);
    return facts;
  } catch (const ValueRefused&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<SessionFacts> parse_session_line(std::string_view line) {
  const auto record = loads_object(strip(line));
  if (!record) return std::nullopt;
  return session_facts_from_record(*record);
}

std::optional<SessionFacts> scan_session_line(std::string_view line) {
  std::array<ScannedField, kFieldCount> fields;
  // Each slot is named from SESSION_FACT_FIELDS in Field order, so slot kUser scans "user" and
  // slot kPressure scans "error_pressure".
  for (std::size_t i = 0; i < kFieldCount; ++i) fields[i] = ScannedField(SESSION_FACT_FIELDS[i]);
  JsonLineScan scan;
  scan_json_line(line, fields, scan);
  if (scan.kind != JsonLineKind::object) return std::nullopt;
  // When the scanner has built the record itself, its facts come from that record directly.
  if (scan.parsed) return session_facts_from_record(*scan.parsed);
  if (auto facts = facts_from_scan(fields)) return facts;
  return parse_session_line(line);
}

std::optional<SessionFacts> scan_session_line(const JsonLineFields& line) {
  const JsonLineScan& scan = line.line_scan();
  if (scan.kind != JsonLineKind::object) return std::nullopt;
  if (scan.parsed) return session_facts_from_record(*scan.parsed);
  std::array<ScannedField, kFieldCount> fields;
  // The line must already have been scanned for every name in SESSION_FACT_FIELDS, since each
  // field() result is dereferenced.
  for (std::size_t i = 0; i < kFieldCount; ++i) fields[i] = *line.field(SESSION_FACT_FIELDS[i]);
  if (auto facts = facts_from_scan(fields)) return facts;
  return parse_session_line(line.line());
}

}  // namespace ks
