#pragma once
// How the profile's newest saved sessions went: counts of movement trouble and of
// slow spaces and punctuation, which tilt the choice of the next lesson mode.
#include <filesystem>
#include <stop_token>
#include <string>

#include "support/json.hpp"

namespace ks {

inline constexpr int RECENT_SESSION_LIMIT = 5;

// Reads the session file newest first and counts the signals of the profile's newest
// records (at most `limit`). Returns an object with total_sessions, movement_sessions,
// space_slow_sessions and punctuation_slow_sessions, or null when the profile has no records.
// Prints "Skipped corrupted session log line." for each line passed over that does not
// parse. What it needs is kept per file and profile, so a later call reads only the
// records appended meanwhile.
Json analyze_recent_sessions(const std::filesystem::path& sessions_file,
                             const std::string& profile_name, int limit = RECENT_SESSION_LIMIT);

// Reads what the analysis needs ahead of need, printing nothing; gives up soon after
// `stop` is requested. The analysis itself still prints what it passes over.
void prepare_recent_sessions(const std::filesystem::path& sessions_file,
                             const std::string& profile_name, std::stop_token stop,
                             int limit = RECENT_SESSION_LIMIT);

}  // namespace ks
