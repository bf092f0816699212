#pragma once
// The saved pattern summaries of one profile's earlier sentences, newest first: the
// evidence the pattern history weighs the current sentence against.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/json.hpp"

namespace ks {

inline constexpr int PATTERN_HISTORY_MAX_SESSIONS = 50;

struct PatternHistoryItem {
  Json timestamp;        // the record's timestamp (null when absent)
  Json session_quality;  // the saved summary's session_quality label (null when absent)
  // The saved pattern summary object; shared, so a list of items is cheap to copy.
  std::shared_ptr<const Json> pattern_summary;
};

using PatternHistoryItems = std::vector<PatternHistoryItem>;

// The item a session record of the profile gives, or nullopt when the record belongs
// to another profile or its pattern_summary is not a current-format summary with at
// least one pattern. Moves the summary out of the record.
std::optional<PatternHistoryItem> take_pattern_history_item(Json& record, const std::string& user);
// The same for a record already known to be the profile's, from its timestamp (nullptr
// when absent) and its pattern_summary, which it moves out.
std::optional<PatternHistoryItem> take_pattern_history_item(const Json* timestamp, Json& summary);

}  // namespace ks
