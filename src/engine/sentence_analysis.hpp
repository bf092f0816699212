#pragma once
// The analysis of one typed sentence, in its fixed order: duration, error pressure and
// summary, quality, pattern summary, pattern history against the saved items, and the
// pattern candidates. Completion, replay and the benchmarks all run this one sequence.
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "engine/pattern_history_items.hpp"
#include "engine/session_quality.hpp"
#include "support/event_log.hpp"
#include "support/json.hpp"

namespace ks {

struct SentenceAnalysis {
  Json session_duration;
  std::string error_pressure;
  std::string error_summary;
  Json session_quality;
  Json pattern_summary;
  Json pattern_history;
  Json pattern_candidates;
};

// Gives the profile's earlier items, newest first, kept alive by the caller for the
// call; asked for at the history step, so whatever loading them reports lands in its
// place among the other events.
using HistorySource = std::function<std::span<const PatternHistoryItem>()>;

// The duration's debug events go to `events`.
SentenceAnalysis analyse_sentence(const AttemptLogs& logs, std::string_view final_typed_text,
                                  bool completed_clean, const HistorySource& history,
                                  EventLog& events);
// The same with the items at hand.
SentenceAnalysis analyse_sentence(const AttemptLogs& logs, std::string_view final_typed_text,
                                  bool completed_clean, std::span<const PatternHistoryItem> history,
                                  EventLog& events);

}  // namespace ks
