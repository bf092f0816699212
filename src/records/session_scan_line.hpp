#pragma once
// One line of the session file under the common reading rule: the summary facts
// of its record, or nothing when the line is skipped. A line in the usual shape
// is checked and read in a single pass without building the record; anything
// unusual is left to the full JSON parser, so the result never differs from it.
#include <optional>
#include <string_view>

#include "records/session_scan_facts.hpp"

namespace ks {

class JsonLineFields;

// The members the summary facts are read from.
inline constexpr std::string_view SESSION_FACT_FIELDS[6] = {
    "user", "session_duration", "keystrokes", "error_events", "completed_clean", "error_pressure"};

std::optional<SessionFacts> scan_session_line(std::string_view line);
// The same from a line already scanned for (at least) SESSION_FACT_FIELDS.
std::optional<SessionFacts> scan_session_line(const JsonLineFields& line);

// The same through the full parser only; the reference the fast path must match.
std::optional<SessionFacts> parse_session_line(std::string_view line);

}  // namespace ks
