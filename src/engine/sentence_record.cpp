/*
 * Combines a typed sentence and its analysis into one session record by passing their fields to
 * build_session_record.
 */
#include "engine/sentence_record.hpp"

#include <utility>

#include "core/session_record.hpp"

namespace ks {

// Both arguments are taken by value, so their strings and JSON are moved into the record fields
// rather than copied again. Callers passing temporaries or std::move pay no copy. The designated
// initializers must follow the declaration order of the argument struct's members.
Json build_sentence_record(TypedSentence typed, SentenceAnalysis analysis) {
  return build_session_record({.timestamp = typed.timestamp,
                               .user = std::move(typed.user),
                               .target_text = std::move(typed.target_text),
                               .final_typed_text = std::move(typed.final_typed_text),
                               .completed_clean = typed.completed_clean,
                               .error_summary = std::move(analysis.error_summary),
                               .error_pressure = std::move(analysis.error_pressure),
                               .error_events = std::move(typed.error_events),
                               .session_duration = std::move(analysis.session_duration),
                               .session_quality = std::move(analysis.session_quality),
                               .lesson_decision_receipt = std::move(typed.lesson_decision_receipt),
                               .pattern_summary = std::move(analysis.pattern_summary),
                               .pattern_history = std::move(analysis.pattern_history),
                               .pattern_candidates = std::move(analysis.pattern_candidates),
                               .keystrokes = std::move(typed.keystrokes),
                               .digraphs = std::move(typed.digraphs),
                               .session_signals = std::move(typed.session_signals)});
}

}  // namespace ks
