#include "engine/session_replay.hpp"

#include <ostream>
#include <vector>

#include "core/session_duration.hpp"
#include "core/session_record.hpp"
#include "engine/error_summary.hpp"
#include "engine/pattern_candidates.hpp"
#include "engine/pattern_history.hpp"
#include "engine/pattern_summary.hpp"
#include "engine/session_quality.hpp"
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
  const std::string typed = string_at(record, "final_typed_text");
  const bool clean = is_true_at(record, "completed_clean");

  Json duration = calculate_current_session_duration(keystrokes, events);
  std::string pressure = get_error_pressure(error_events, clean);
  std::string summary = summarize_error_events(error_events, clean);
  Json quality = analyze_current_session_quality({keystrokes, digraphs, error_events, target},
                                                 typed, clean, duration, pressure);
  Json pattern_summary = build_current_pattern_summary(digraphs, quality);
  Json pattern_history = build_pattern_history_summary(pattern_summary, history);
  Json candidates = build_pattern_candidates(pattern_history);
  return {{"line", line_number},
          {"session_duration", std::move(duration)},
          {"error_pressure", std::move(pressure)},
          {"error_summary", std::move(summary)},
          {"session_quality", std::move(quality)},
          {"pattern_summary", std::move(pattern_summary)},
          {"pattern_history", std::move(pattern_history)},
          {"pattern_candidates", std::move(candidates)}};
}

std::size_t replay_sessions(const std::filesystem::path& sessions_file, const std::string& user,
                            std::ostream& out) {
  std::vector<PatternHistoryItem> history;  // newest first, as the loader gives them
  const auto limit = static_cast<std::size_t>(PATTERN_HISTORY_MAX_SESSIONS);
  std::size_t replayed = 0;
  for_each_session_of_user(
      sessions_file, user, LineOrder::file_order, [&](Json& record, std::size_t line_number) {
        out << dumps(replay_session_record(record, line_number, history)) << '\n';
        ++replayed;
        if (auto item = take_pattern_history_item(record, user)) {
          history.insert(history.begin(), std::move(*item));
          if (history.size() > limit) history.pop_back();
        }
        return true;
      });
  return replayed;
}

}  // namespace ks
