/*
 * Builds the lesson decision receipt from a LessonDecision. Most fields are copied straight in;
 * the candidate fields come from the top of the pattern candidates list. read_top_candidates
 * cleans the first five candidate ids and keeps a summary of the one matching the final target,
 * and contains_target checks that target against the next lesson's letters. Missing or malformed
 * inputs become null, an empty object or zero instead of errors, so every key is always written.
 */
#include "engine/lesson_decision_receipt.hpp"

#include <algorithm>
#include <vector>

#include "engine/candidate_gates.hpp"
#include "engine/lesson_text.hpp"
#include "support/json_fields.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

// Float scores are rounded half-even to four places, so 1.23456 becomes 1.2346. Integers and other
// values pass through unchanged, and a non-object yields an empty object.
Json rounded_mode_scores(const Json& scores) {
  Json copy = Json::object();
  if (!scores.is_object()) return copy;
  for (const auto& [mode, score] : scores.items()) {
    copy[mode] = score.is_number_float() ? Json(round_half_even(score.get<double>(), 4)) : score;
  }
  return copy;
}

Json optional_text(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

Json candidate_summary(const Json& entry, const std::string& id) {
  Json summary = Json::object();
  summary["pattern_id"] = id;
  for (const char* key :
       {"candidate_type", "priority_score", "history_confidence", "uncertainty",
        "total_effective_sample_count", "recent_session_count", "long_term_session_count"})
    summary[key] = copy_or_null(entry, key);
  const Json codes = copy_or_null(entry, "reason_codes");
  // A missing reason_codes list is recorded as an empty array, so readers can always iterate it.
  summary["reason_codes"] = codes.is_null() ? Json::array() : codes;
  return summary;
}

struct TopCandidates {
  std::vector<std::string> ids;
  Json selected_summary = nullptr;
};

TopCandidates read_top_candidates(const Json& candidates,
                                  const std::optional<std::string>& final_target) {
  TopCandidates top;
  const Json& entries = array_at(candidates, "candidates");
  const std::string wanted = final_target ? to_lower(strip(*final_target)) : "";
  // Only the first five entries are examined. An entry skipped for a blank or non-string id still
  // uses up one of the five.
  for (std::size_t i = 0; i < entries.size() && i < 5; ++i) {
    const Json id = copy_or_null(entries[i], "pattern_id");
    if (!id.is_string() || id.get<std::string>().empty()) continue;
    const std::string cleaned = to_lower(strip(id.get<std::string>()));
    top.ids.push_back(cleaned);
    // Both sides are trimmed and lower-cased before comparing. If several of the five match, the
    // last one's summary wins, and a target outside the five leaves the summary null.
    if (final_target && wanted == cleaned)
      top.selected_summary = candidate_summary(entries[i], cleaned);
  }
  return top;
}

Json contains_target(const std::optional<std::string>& final_target, const std::string& text) {
  // A target that is blank after trimming also yields null, because pattern_appears_in_lesson_text
  // returns nullopt for it.
  if (!final_target || final_target->empty()) return nullptr;
  const auto contained = pattern_appears_in_lesson_text(Json(*final_target), Json(text));
  return contained ? Json(*contained) : Json(nullptr);
}

}  // namespace

Json build_lesson_decision_receipt(const LessonDecision& d, Clock& clock) {
  const TopCandidates top = read_top_candidates(d.pattern_candidates, d.final_target);
  // Targeting counts as used when a final target is set and differs from the fallback, including
  // when there is no fallback.
  const bool used = d.final_target && d.final_target != d.fallback_target;
  // Agreement compares the final target as stored, untrimmed and in its own case, against the
  // cleaned top ids.
  const bool agreed = d.final_target && d.final_target == d.fallback_target &&
                      std::find(top.ids.begin(), top.ids.end(), *d.final_target) != top.ids.end();
  const Json count = copy_or_null(d.pattern_candidates, "candidate_count");
  // The clock is read once, so created_at and created_readable describe the same instant.
  const double now = clock.now();

  Json receipt = Json::object();
  receipt["model_version"] = "lesson_decision_v1";
  receipt["target_coverage_gate_version"] = "target_coverage_gate_v1";
  receipt["created_at"] = now;
  receipt["created_readable"] = format_local_time(now, "%Y-%m-%d %H:%M:%S");
  receipt["source_completed_lesson_text"] = d.completed_lesson_text;
  receipt["next_lesson_text"] = d.next_lesson_text;
  receipt["lesson_mode"] = d.lesson_mode;
  receipt["mode_scores"] = rounded_mode_scores(d.mode_scores);
  receipt["difficulty"] = d.difficulty;
  receipt["punctuation_mode"] = d.punctuation_mode;
  receipt["fallback_target"] = optional_text(d.fallback_target);
  receipt["final_target"] = optional_text(d.final_target);
  receipt["candidate_targeting_used"] = used;
  receipt["candidate_targeting_agreed_with_fallback"] = agreed;
  receipt["chosen_lesson_contains_target"] = contains_target(d.final_target, d.next_lesson_text);
  receipt["candidate_model_version"] = copy_or_null(d.pattern_candidates, "model_version");
  receipt["candidate_count"] = count.is_null() ? Json(0) : count;
  receipt["top_candidate_patterns"] = top.ids;
  receipt["selected_candidate_summary"] = top.selected_summary;
  receipt["session_quality_used_for_decision"] = copy_or_null(d.session_quality, "quality");
  receipt["primary_adaptation_usable"] =
      copy_or_null(d.session_quality, "primary_adaptation_usable");
  return receipt;
}

}  // namespace ks
