#pragma once
// A profile's sessions as rows for a spreadsheet or a script: CSV (RFC 4180: fields
// with a comma, quote or line break quoted, quotes doubled, CRLF line ends) or JSON
// Lines with the same fields.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "records/progress_table.hpp"
#include "support/json.hpp"

namespace ks {

enum class ExportFormat { csv, jsonl };

std::optional<ExportFormat> export_format_from_text(std::string_view text);

// The row of one session, keys in column order: time (local "%Y-%m-%d %H:%M:%S", null
// without a time stamp), target, typed_length, wpm (2 decimals), errors, pressure,
// quality (null when not recorded), duration (as recorded).
Json export_row(const ProgressSession& session);

std::string csv_field(std::string_view text);

// A text cell as exported: one that a spreadsheet would run as a formula (it begins
// with "=", "+", "-", "@", a tab or a carriage return) gets a leading "'", so it shows
// as the text it is; then quoted as csv_field does.
std::string csv_text_cell(std::string_view text);

// The suggested file name for a profile's export: "keystave-sessions-NAME.csv", the
// name with letters of any alphabet kept and only what a file name cannot hold
// (slashes, control characters, and \ : * ? " < > | that other systems refuse)
// replaced by "_"; a long name is shortened by whole characters so the file can be
// written.
std::string export_file_name(std::string_view user);

// The header line (CSV only) and one line per session, in the order given.
std::string export_sessions(std::span<const ProgressSession> sessions, ExportFormat format);

}  // namespace ks
