/*
 * Rebuilds the analysis of a saved sentence record by passing its stored logs, target and final
 * text to analyse_sentence, and returns the recomputed fields tagged with the record's line.
 * SessionReplay keeps the earlier items newest first and capped. Each replay analyses the record
 * before the record joins that history, so a record sees only the records before it. Debug events
 * raised while replaying go to a sink that drops them.
 */
#include "engine/session_replay.hpp"

#include "engine/sentence_analysis.hpp"
#include "support/json_fields.hpp"

namespace ks {
namespace {

// The debug events of a replay describe old data, not this run; they are dropped.
class DiscardedEvents final : public EventLog {
 public:
  void write_debug_event(const std::string&, const Json&) override {}
};

}  // namespace

Json replay_session_record(const Json& record, std::size_t line_number,
                           std::span<const PatternHistoryItem> history) {
  DiscardedEvents events;
  const Json& keystrokes = array_at(record, "keystrokes");
  const Json& digraphs = array_at(record, "digraphs");
  const Json& error_events = array_at(record, "error_events");
  const std::string target = string_at(record, "target_text");
  // The logs are references into the record and the target is a local string, both alive for the
  // whole call.
  SentenceAnalysis a = analyse_sentence({keystrokes, digraphs, error_events, target},
                                        string_at(record, "final_typed_text"),
                                        is_true_at(record, "completed_clean"), history, events);
  // Each analysis field is moved into the result, so `a` is not used after this.
  return {{"line", line_number},
          {"session_duration", std::move(a.session_duration)},
          {"error_pressure", std::move(a.error_pressure)},
          {"error_summary", std::move(a.error_summary)},
          {"session_quality", std::move(a.session_quality)},
          {"pattern_summary", std::move(a.pattern_summary)},
          {"pattern_history", std::move(a.pattern_history)},
          {"pattern_candidates", std::move(a.pattern_candidates)}};
}

void SessionReplay::add_to_history(Json& record) {
  auto item = take_pattern_history_item(record, user_);
  // A record that yields no history item leaves the history unchanged.
  if (!item) return;
  // Inserting at the front keeps the newest item first; once over PATTERN_HISTORY_MAX_SESSIONS,
  // pop_back drops the oldest.
  history_.insert(history_.begin(), std::move(*item));
  if (history_.size() > static_cast<std::size_t>(PATTERN_HISTORY_MAX_SESSIONS)) history_.pop_back();
}

Json SessionReplay::replay(Json& record, std::size_t line_number) {
  // The replay runs before add_to_history, which moves the summary out of the record and would put
  // the record into its own history.
  Json replayed = replay_session_record(record, line_number, history_);
  add_to_history(record);
  return replayed;
}

}  // namespace ks
