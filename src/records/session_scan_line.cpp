#include "records/session_scan_line.hpp"

#include <array>
#include <charconv>
#include <system_error>

#include "support/json_line_scan.hpp"
#include "support/json_lines.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

// The members the summary facts come from, in this order.
enum Field { kUser, kDuration, kKeystrokes, kErrorEvents, kClean, kPressure, kFieldCount };

// A value text the record scanner has already found valid.
Json checked_value(std::string_view raw) { return *loads(raw); }

std::optional<std::string> user_from_raw(std::string_view raw, bool escaped) {
  if (raw.empty()) return "Guest";
  if (raw.front() == '"' && !escaped) return std::string(raw.substr(1, raw.size() - 2));
  Json holder = Json::object();
  holder["user"] = checked_value(raw);
  return record_user(holder);
}

RecordedPressure pressure_from_raw(std::string_view raw, bool escaped) {
  if (raw.empty() || raw.front() != '"') return RecordedPressure::other;
  if (!escaped) return error_pressure_from_text(raw.substr(1, raw.size() - 2));
  return error_pressure_from_text(checked_value(raw).get<std::string>());
}

SessionDuration duration_from_raw(std::string_view raw) {
  SessionDuration d;
  if (raw.empty() || !(raw.front() == '-' || (raw.front() >= '0' && raw.front() <= '9'))) return d;
  const char* first = raw.data();
  const char* last = raw.data() + raw.size();
  if (raw.find_first_of(".eE") == std::string_view::npos) {
    const auto [ptr, ec] = std::from_chars(first, last, d.integer);
    if (ec == std::errc() && ptr == last) return d;
    return session_duration_from_json(checked_value(raw));
  }
  d.is_float = true;
  const auto [ptr, ec] = std::from_chars(first, last, d.real);
  if (ec == std::errc() && ptr == last) return d;
  return session_duration_from_json(checked_value(raw));
}

SessionFacts facts_from_scan(const std::array<ScannedField, kFieldCount>& scan) {
  SessionFacts facts;
  facts.user = user_from_raw(scan[kUser].raw, scan[kUser].escaped);
  SessionFigures& f = facts.figures;
  f.duration = duration_from_raw(scan[kDuration].raw);
  f.keystroke_count = scan[kKeystrokes].count;
  f.error_event_count = scan[kErrorEvents].count;
  f.completed_clean = scan[kClean].raw == "true";
  f.error_pressure = pressure_from_raw(scan[kPressure].raw, scan[kPressure].escaped);
  return facts;
}

}  // namespace

std::optional<SessionFacts> parse_session_line(std::string_view line) {
  const auto record = loads_object(strip(line));
  if (!record) return std::nullopt;
  return session_facts_from_record(*record);
}

std::optional<SessionFacts> scan_session_line(std::string_view line) {
  std::array<ScannedField, kFieldCount> fields{{{"user"},
                                                {"session_duration"},
                                                {"keystrokes"},
                                                {"error_events"},
                                                {"completed_clean"},
                                                {"error_pressure"}}};
  JsonLineScan scan;
  scan_json_line(line, fields, scan);
  if (scan.kind != JsonLineKind::object) return std::nullopt;
  if (scan.parsed) return session_facts_from_record(*scan.parsed);
  return facts_from_scan(fields);
}

}  // namespace ks
