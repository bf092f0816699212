#pragma once
// Re-runs the sentence analysis over a session file, record by record, with the history
// each record's sentence saw when it was completed; used to check submitted data.
#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <span>
#include <string>

#include "engine/pattern_history_items.hpp"
#include "support/json.hpp"

namespace ks {

// The analysis of one saved record, recomputed from its logs: {line, session_duration,
// error_pressure, error_summary, session_quality, pattern_summary, pattern_history,
// pattern_candidates}. history holds the profile's earlier items, newest first.
Json replay_session_record(const Json& record, std::size_t line_number,
                           std::span<const PatternHistoryItem> history);

// Writes one compact line per record of the profile, in file order; returns how many.
// Throws FileError when the file exists but cannot be read.
std::size_t replay_sessions(const std::filesystem::path& sessions_file, const std::string& user,
                            std::ostream& out);

}  // namespace ks
