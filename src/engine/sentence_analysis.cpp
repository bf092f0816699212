/*
 * Runs one sentence's analysis as a chain in which each step reads what earlier steps produced, so
 * the order is required. Quality needs the duration and error pressure, the pattern summary needs
 * quality, the history needs that summary, and the candidates need the history.
 */
#include "engine/sentence_analysis.hpp"

#include "core/session_duration.hpp"
#include "engine/error_summary.hpp"
#include "engine/pattern_candidates.hpp"
#include "engine/pattern_history.hpp"
#include "engine/pattern_summary.hpp"

namespace ks {

SentenceAnalysis analyse_sentence(const AttemptLogs& logs, std::string_view final_typed_text,
                                  bool completed_clean, const HistorySource& history,
                                  EventLog& events) {
  SentenceAnalysis a;
  a.session_duration = calculate_current_session_duration(logs.keystroke_log, events);
  a.error_pressure = get_error_pressure(logs.error_events, completed_clean);
  a.error_summary = summarize_error_events(logs.error_events, completed_clean);
  a.session_quality = analyze_current_session_quality(logs, final_typed_text, completed_clean,
                                                      a.session_duration, a.error_pressure);
  a.pattern_summary = build_current_pattern_summary(logs.digraph_log, a.session_quality);
  a.pattern_history = build_pattern_history_summary(a.pattern_summary, history());
  a.pattern_candidates = build_pattern_candidates(a.pattern_history);
  return a;
}

SentenceAnalysis analyse_sentence(const AttemptLogs& logs, std::string_view final_typed_text,
                                  bool completed_clean, std::span<const PatternHistoryItem> history,
                                  EventLog& events) {
  // The lambda captures the span by value, which is only a view, so the items it refers to must
  // outlive the whole call.
  return analyse_sentence(
      logs, final_typed_text, completed_clean, [history] { return history; }, events);
}

}  // namespace ks
