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

// The header line (CSV only) and one line per session, in the order given.
std::string export_sessions(std::span<const ProgressSession> sessions, ExportFormat format);

}  // namespace ks
