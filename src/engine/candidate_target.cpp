/*
 * Lets a stored pattern candidate replace the fallback target by chance. Each candidate's id is
 * cleaned, strict gates drop candidates that are weakly evidenced or recently targeted, and the
 * highest selection score wins. A roll against a chance that depends on whether a fallback exists
 * then decides whether the winner replaces it. An override is remembered in the recent list and
 * logged with its evidence.
 */
#include "engine/candidate_target.hpp"

#include <algorithm>

#include "engine/candidate_gates.hpp"
#include "engine/fallback_target.hpp"
#include "support/json_fields.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

// The trimmed, lower-cased id when it is 2 or 3 letters, else "".
std::string targetable_id(const Json& candidate) {
  const Json id = copy_or_null(candidate, "pattern_id");
  if (!id.is_string()) return "";
  const std::string cleaned = to_lower(strip(id.get<std::string>()));
  const auto length = text_length(cleaned);
  // An id such as " TH " becomes "th"; a single letter, four or more letters, or any non-letter
  // yields "", which is_eligible refuses.
  if (length < 2 || length > 3 || !is_alpha(cleaned)) return "";
  return cleaned;
}

bool is_eligible(const Json& candidate, const std::string& id,
                 const std::vector<std::string>& recent) {
  const auto type = string_at(candidate, "candidate_type");
  // Every gate must pass, and the recent-target check uses the cleaned id, so a recently targeted
  // pair is skipped however it was stored.
  return !id.empty() && std::find(recent.begin(), recent.end(), id) == recent.end() &&
         is_pattern_type_usable(candidate) &&
         (type == "current_slowdown_pattern" || type == "recurring_slow_pattern") &&
         is_history_confidence_usable(candidate) && is_uncertainty_usable(candidate) &&
         number_or_zero(candidate, "priority_score") >= 5.0 &&
         number_or_zero(candidate, "total_effective_sample_count") >= 8 &&
         seen_in_several_sessions(candidate);
}

// Example: priority 6, current slowdown, high confidence and low uncertainty give 6 + 0.75 + 0.5 +
// 0.25 = 7.5; the small bonuses mostly decide close priorities.
double selection_score(const Json& candidate) {
  double score = number_or_zero(candidate, "priority_score");
  if (string_at(candidate, "candidate_type") == "current_slowdown_pattern") score += 0.75;
  if (string_at(candidate, "history_confidence") == "high") score += 0.5;
  if (string_at(candidate, "uncertainty") == "low") score += 0.25;
  return score;
}

Json fallback_json(const std::optional<std::string>& fallback) {
  return fallback ? Json(*fallback) : Json(nullptr);
}

Json selection_details(const Json& candidate, const std::string& id,
                       const std::optional<std::string>& fallback, double roll, double chance,
                       double score) {
  // The debug event records the roll, the chance and the raw candidate fields, so an override can
  // be traced later; missing fields are logged as null.
  Json details = Json::object();
  details["source"] = "pattern_candidates_v1";
  details["selected_pattern"] = id;
  details["fallback_target"] = fallback_json(fallback);
  details["override_roll"] = round_half_even(roll, 4);
  details["override_chance"] = chance;
  details["selection_score"] = round_half_even(score, 3);
  for (const char* key :
       {"candidate_type", "priority_score", "history_confidence", "uncertainty",
        "total_effective_sample_count", "recent_session_count", "long_term_session_count"})
    details[key] = copy_or_null(candidate, key);
  return details;
}

}  // namespace

std::optional<std::string> choose_target_pattern_from_candidates(
    const Json& candidates, const std::optional<std::string>& fallback_target,
    std::vector<std::string>& recent_target_digraphs, Random& random, EventLog& log) {
  const Json* best = nullptr;
  std::string best_id;
  double best_score = 0;
  for (const Json& candidate : array_at(candidates, "candidates")) {
    const std::string id = targetable_id(candidate);
    if (!is_eligible(candidate, id, recent_target_digraphs)) continue;
    const double score = selection_score(candidate);
    // The strict > keeps the earliest candidate when two scores tie.
    if (best == nullptr || score > best_score) {
      best = &candidate;
      best_id = id;
      best_score = score;
    }
  }
  if (best == nullptr) return fallback_target;
  const double chance =
      fallback_target ? CANDIDATE_OVERRIDE_CHANCE : CANDIDATE_OVERRIDE_CHANCE_WITHOUT_FALLBACK;
  const double roll = random.roll();
  // A roll equal to the chance still overrides; a higher roll returns the fallback, which may be
  // nullopt, and leaves the recent list unchanged.
  if (roll > chance) return fallback_target;
  remember_target_digraph(recent_target_digraphs, best_id);
  log.write_debug_event(
      "candidate_target_selected",
      selection_details(*best, best_id, fallback_target, roll, chance, best_score));
  return best_id;
}

}  // namespace ks
