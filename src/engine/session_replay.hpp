#pragma once
// Re-runs the sentence analysis over saved records, with the history each record's
// sentence saw when it was completed; used to check submitted data.
#include <cstddef>
#include <span>
#include <string>
#include <utility>

#include "engine/pattern_history_items.hpp"
#include "support/json.hpp"

namespace ks {

// The analysis of one saved record, recomputed from its logs: {line, session_duration,
// error_pressure, error_summary, session_quality, pattern_summary, pattern_history,
// pattern_candidates}. history holds the profile's earlier items, newest first.
Json replay_session_record(const Json& record, std::size_t line_number,
                           std::span<const PatternHistoryItem> history);

// Replays the records of one profile given in file order, each with the history its
// sentence saw when it was completed.
class SessionReplay {
 public:
  explicit SessionReplay(std::string user) : user_(std::move(user)) {}
  // The record's replay; the record then joins the history (its summary moved out).
  Json replay(Json& record, std::size_t line_number);

 private:
  void add_to_history(Json& record);

  std::string user_;
  PatternHistoryItems history_;  // newest first
};

}  // namespace ks
