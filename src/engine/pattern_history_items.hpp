#pragma once
// The saved pattern summaries of one profile's earlier sentences, newest first: the
// evidence the pattern history weighs the current sentence against.
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "support/event_log.hpp"
#include "support/json.hpp"

namespace ks {

inline constexpr int PATTERN_HISTORY_MAX_SESSIONS = 50;

struct PatternHistoryItem {
  Json timestamp;        // the record's timestamp (null when absent)
  Json session_quality;  // the saved summary's session_quality label (null when absent)
  Json pattern_summary;  // the saved pattern summary object
};

// The item a session record of the profile gives, or nullopt when the record belongs
// to another profile or its pattern_summary is not a current-format summary with at
// least one pattern. Moves the summary out of the record.
std::optional<PatternHistoryItem> take_pattern_history_item(Json& record, const std::string& user);

// Up to max_sessions items of the profile, newest first, read from the end of the
// session file. A missing file gives none; any other read failure writes the debug
// event "pattern_history_load_failed" and gives none. The items are kept per file and
// profile, so a later call reads only the records appended meanwhile, and of each
// record only the members an item needs.
std::vector<PatternHistoryItem> load_pattern_summary_history(
    const std::filesystem::path& sessions_file, const std::string& user, EventLog& events,
    int max_sessions = PATTERN_HISTORY_MAX_SESSIONS);

using PatternHistoryItems = std::vector<PatternHistoryItem>;

// Reads the items ahead of need, writing no event; gives up soon after `stop` is
// requested. A failure is left for the next real load to report.
void prepare_pattern_summary_history(const std::filesystem::path& sessions_file,
                                     const std::string& user, std::stop_token stop,
                                     int max_sessions = PATTERN_HISTORY_MAX_SESSIONS);

// The same items, shared with the kept copy instead of copied; never null.
std::shared_ptr<const PatternHistoryItems> load_shared_pattern_summary_history(
    const std::filesystem::path& sessions_file, const std::string& user, EventLog& events,
    int max_sessions = PATTERN_HISTORY_MAX_SESSIONS);

}  // namespace ks
