/*
 * Turns progress sessions into export text. export_row builds one JSON object per session, and
 * export_sessions writes it either as one JSON line or as CSV cells. In CSV, text goes through
 * csv_text_cell, which adds the formula guard and then quotes as csv_field does. The CSV rows are
 * written by walking the row's keys, so the key order of export_row must follow kColumns for cells
 * to sit under their headers. export_file_name builds the suggested file name from the profile
 * name.
 */
#include "records/progress_export.hpp"

#include "support/clock.hpp"
#include "support/files.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

constexpr const char* kColumns[] = {"time",   "target",   "typed_length", "wpm",
                                    "errors", "pressure", "quality",      "duration"};

// An absent value becomes JSON null, which shows as an empty CSV cell.
Json text_or_null(const std::optional<std::string>& text) { return text ? Json(*text) : Json(); }

// A cell's text: texts as they are, null as an empty cell, numbers as in JSON.
std::string cell(const Json& value) {
  if (value.is_null()) return "";
  if (value.is_string()) return csv_text_cell(value.get_ref<const std::string&>());
  // Numbers are written as JSON writes them, so 42.5 becomes 42.5 and true becomes true.
  return dumps(value);
}

}  // namespace

std::optional<ExportFormat> export_format_from_text(std::string_view text) {
  if (text == "csv") return ExportFormat::csv;
  if (text == "jsonl") return ExportFormat::jsonl;
  return std::nullopt;
}

Json export_row(const ProgressSession& s) {
  Json row = Json::object();
  row["time"] = s.timestamp ? Json(format_local_time(*s.timestamp, "%Y-%m-%d %H:%M:%S")) : Json();
  row["target"] = s.target_text;
  row["typed_length"] = s.typed_length;
  row["wpm"] = round_half_even(s.wpm, 2);
  row["errors"] = s.errors;
  row["pressure"] = text_or_null(s.pressure);
  row["quality"] = text_or_null(s.quality);
  row["duration"] = s.duration.is_float ? Json(s.duration.real) : Json(s.duration.integer);
  return row;
}

std::string csv_field(std::string_view text) {
  // Text without a comma, quote or line break is left unquoted. Otherwise it is quoted with inner
  // quotes doubled: a"b becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

std::string csv_text_cell(std::string_view text) {
  // "=SUM(A1)" becomes '=SUM(A1), left unquoted because it has no comma. A negative-looking text
  // such as "-5" also gets the prefix.
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
    return csv_field("'" + std::string(text));
  return csv_field(text);
}

std::string export_file_name(std::string_view user) {
  constexpr std::string_view prefix = "keystave-sessions-", suffix = ".csv";
  std::u32string name;
  for (const char32_t cp : decode_utf8(user)) {
    // Catches C0 controls, DEL and C1 controls; any other code point, from any alphabet, is kept.
    const bool control = cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
    name += control || std::u32string_view(U"/\\:*?\"<>|").find(cp) != std::u32string_view::npos
                ? U'_'
                : cp;
  }
  // The room left after the 18-byte prefix and the 4-byte suffix, so the whole name stays within
  // kMaxReplaceableNameBytes.
  const std::size_t room = kMaxReplaceableNameBytes - prefix.size() - suffix.size();
  return std::string(prefix) + std::string(truncate_utf8(encode_utf8(name), room)) +
         std::string(suffix);
}

std::string export_sessions(std::span<const ProgressSession> sessions, ExportFormat format) {
  std::string out;
  if (format == ExportFormat::csv) {
    // Each column is followed by a comma, and the last comma is then overwritten by \r, which
    // together with \n gives the CRLF line end.
    for (const char* column : kColumns) out.append(column).append(",");
    out.back() = '\r';
    out += '\n';
  }
  for (const ProgressSession& s : sessions) {
    const Json row = export_row(s);
    if (format == ExportFormat::jsonl) {
      out += dumps(row) + "\n";
      continue;
    }
    for (const auto& [key, value] : row.items()) out += cell(value) + ",";
    // A row always has eight cells, so the last character is the trailing comma. With no sessions,
    // CSV gives only the header and JSON Lines gives an empty string.
    out.back() = '\r';
    out += '\n';
  }
  return out;
}

}  // namespace ks
