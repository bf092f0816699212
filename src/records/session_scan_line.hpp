#pragma once
// One line of the session file under the common reading rule: the summary facts
// of its record, or nothing when the line is skipped. A line in the usual shape
// is checked and read in a single pass without building the record; anything
// unusual is left to the full JSON parser, so the result never differs from it.
#include <optional>
#include <string_view>

#include "records/session_scan_facts.hpp"

namespace ks {

std::optional<SessionFacts> scan_session_line(std::string_view line);

// The same through the full parser only; the reference the fast path must match.
std::optional<SessionFacts> parse_session_line(std::string_view line);

}  // namespace ks
