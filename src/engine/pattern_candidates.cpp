/*
 * Turns pattern history into a ranked list of pattern candidates. build_pattern_candidates first
 * takes a typical timing across all history entries, then filters each entry with qualifies and
 * scores it with score_entry. It ranks what is left and builds output entries only for the kept
 * ones. score_entry starts from confidence, evidence and uncertainty, then adds points for each
 * sign of slowness; each addition carries a reason code and may promote the candidate type.
 */
#include "engine/pattern_candidates.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/robust_estimates.hpp"
#include "support/json_fields.hpp"
#include "support/numbers.hpp"

namespace ks {
namespace {

// Zero, negative and missing values all count as absent.
std::optional<double> positive(const std::optional<double>& value) {
  return value && *value > 0 ? value : std::nullopt;
}

double confidence_weight(const std::string& confidence) {
  // Any other value, including low, weighs 1.0.
  if (confidence == "high") return 2.5;
  if (confidence == "medium") return 1.75;
  return 1.0;
}

double uncertainty_penalty(const std::string& uncertainty) {
  if (uncertainty == "low") return 0;
  if (uncertainty == "medium") return 0.25;
  if (uncertainty == "high") return 0.75;
  // An unrecognised uncertainty is penalised most, more even than high.
  return 1.0;
}

std::optional<double> typical_pattern_estimate(const Json& patterns) {
  std::vector<double> typical;
  for (const Json& entry : patterns) {
    // For each entry, the first positive estimate is taken in the order long term, recent,
    // current. Entries with none add nothing to the median.
    for (const char* key : {"long_term_estimate", "recent_estimate", "current_session_estimate"}) {
      if (auto value = positive(number_at(entry, key))) {
        typical.push_back(*value);
        break;
      }
    }
  }
  return calculate_median_value(std::move(typical));
}

struct Scored {
  double score = 0;
  std::string type = "watch_pattern";
  std::vector<std::string> reasons;
  std::optional<double> slowdown_ratio;
  void add(double points, std::string reason) {
    score += points;
    reasons.push_back(std::move(reason));
  }
};

// Applies the scoring rules to one qualifying history entry.
Scored score_entry(const Json& e, const std::optional<double>& typical) {
  const std::string confidence = string_at(e, "history_confidence", "none");
  const double total = number_at(e, "total_effective_sample_count").value_or(0);
  const auto current = number_at(e, "current_session_estimate");
  const auto recent = number_at(e, "recent_estimate");
  const auto long_term = number_at(e, "long_term_estimate");
  const std::string trend = string_at(e, "current_vs_recent_trend");
  Scored s;
  // Example: high confidence, 18 samples and medium uncertainty give 2.5 + 1.5 - 0.25 = 3.75.
  // Evidence adds at most 2.0, reached at 24 samples.
  s.score = confidence_weight(confidence) + std::min(total / 12, 2.0) -
            uncertainty_penalty(string_at(e, "uncertainty", "unknown"));
  if (number_at(e, "current_effective_sample_count").value_or(0) >= 2)
    s.add(0.75, "usable_current_session_samples");
  if (number_at(e, "recent_effective_sample_count").value_or(0) >= 4)
    s.add(0.75, "usable_recent_samples");
  if (number_at(e, "long_term_effective_sample_count").value_or(0) >= 4)
    s.add(0.75, "usable_long_term_samples");
  if (trend == "slower_than_recent") {
    s.add(2.5, "current_session_slower_than_recent_history");
    s.type = "current_slowdown_pattern";
  } else if (trend == "faster_than_recent") {
    s.add(0.5, "current session_faster_than_recent_history");
  }
  // The current estimate is compared with the recent one, or with the long-term one when recent is
  // not positive; the reason code names which was used.
  std::optional<double> comparison = positive(recent);
  const char* source = "recent";
  if (!comparison) {
    comparison = positive(long_term);
    source = "long_term";
  }
  if (positive(current) && comparison) {
    s.slowdown_ratio = (*current - *comparison) / *comparison;
    // Example: current 0.30 against recent 0.25 gives a ratio of about 0.2, at least 0.15, so the
    // entry becomes a slowdown pattern. The ratio is kept even when below the threshold.
    if (*s.slowdown_ratio >= 0.15) {
      s.add(2.0, std::string("current_estimate_slow_than_") + source);
      s.type = "current_slowdown_pattern";
    }
  }
  double largest = 0;
  for (const auto& value : {current, recent, long_term})
    if (positive(value)) largest = std::max(largest, *value);
  // Example: a largest estimate of 0.4 against a typical 0.25 (limit 0.35) adds the points. The
  // type becomes recurring only when no slowdown type was set.
  if (typical && *typical > 0 && largest > 0 && largest >= 1.4 * *typical) {
    s.add(2.0, "estimate_above_typical_pattern_timing");
    if (s.type == "watch_pattern") s.type = "recurring_slow_pattern";
  }
  // Both session counts use the same reason code, so it can appear twice.
  if (number_at(e, "recent_session_count").value_or(0) >= 2)
    s.add(0.5, "appeared_in_multiple_historical_sessions");
  if (number_at(e, "long_term_session_count").value_or(0) >= 2)
    s.add(0.5, "appeared_in_multiple_historical_sessions");
  return s;
}

bool qualifies(const Json& e) {
  const std::string confidence = string_at(e, "history_confidence", "none");
  // An entry needs confidence of low, medium or high, at least 4 samples and at least one positive
  // estimate.
  if (confidence != "low" && confidence != "medium" && confidence != "high") return false;
  if (number_at(e, "total_effective_sample_count").value_or(0) < 4) return false;
  for (const char* key : {"current_session_estimate", "recent_estimate", "long_term_estimate"})
    if (positive(number_at(e, key))) return true;
  return false;
}

Json copied(const Json& e, const char* key) {
  const Json* value = field_at(e, key);
  return value ? *value : Json(nullptr);
}

Json candidate_entry(const std::string& id, const Json& e, const Scored& s) {
  // Keys are in a fixed order. The score is rounded to three places, estimates and the ratio to
  // four, and absent numbers become null.
  return {
      {"pattern_id", id},
      {"pattern_type", copied(e, "pattern_type")},
      {"candidate_type", s.type},
      {"priority_score", round_half_even(s.score, 3)},
      {"history_confidence", copied(e, "history_confidence")},
      {"uncertainty", copied(e, "uncertainty")},
      {"current_vs_recent_trend", copied(e, "current_vs_recent_trend")},
      {"current_session_estimate", rounded_or_null(number_at(e, "current_session_estimate"), 4)},
      {"recent_estimate", rounded_or_null(number_at(e, "recent_estimate"), 4)},
      {"long_term_estimate", rounded_or_null(number_at(e, "long_term_estimate"), 4)},
      {"slowdown_ratio", rounded_or_null(s.slowdown_ratio, 4)},
      {"current_effective_sample_count", copied(e, "current_effective_sample_count")},
      {"recent_effective_sample_count", copied(e, "recent_effective_sample_count")},
      {"long_term_effective_sample_count", copied(e, "long_term_effective_sample_count")},
      {"total_effective_sample_count", copied(e, "total_effective_sample_count")},
      {"recent_session_count", copied(e, "recent_session_count")},
      {"long_term_session_count", copied(e, "long_term_session_count")},
      {"reason_codes", s.reasons}};
}

}  // namespace

Json build_pattern_candidates(const Json& pattern_history, int max_candidates) {
  const Json& patterns = object_at(pattern_history, "patterns");
  // The typical estimate covers every history entry, including those that later fail to qualify.
  const auto typical = typical_pattern_estimate(patterns);
  // Ranked on the stored (rounded) score, then the evidence; equal ranks keep the
  // history's order. Only the kept ones are built.
  struct Ranked {
    double score, evidence;
    const std::string* id;
    const Json* entry;
    Scored scored;
  };
  std::vector<Ranked> ranked;
  for (const auto& [id, entry] : patterns.items()) {
    if (!qualifies(entry)) continue;
    Scored s = score_entry(entry, typical);
    // An entry that qualifies but earns no reason, or whose penalty leaves a non-positive score,
    // is not a candidate.
    if (s.reasons.empty() || s.score <= 0) continue;
    const double score = round_half_even(s.score, 3);
    const double evidence = number_at(entry, "total_effective_sample_count").value_or(0);
    ranked.push_back({score, evidence, &id, &entry, std::move(s)});
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
    return std::pair(a.score, a.evidence) > std::pair(b.score, b.evidence);
  });
  // A negative limit keeps nothing. candidate_count is the number kept, while candidate_limit
  // echoes the requested value.
  const std::size_t keep =
      std::min(ranked.size(), static_cast<std::size_t>(std::max(max_candidates, 0)));
  Json candidates = Json::array();
  for (std::size_t i = 0; i < keep; ++i)
    candidates.push_back(candidate_entry(*ranked[i].id, *ranked[i].entry, ranked[i].scored));
  return {{"model_version", PATTERN_CANDIDATES_VERSION},
          {"source", "pattern_history_v1"},
          {"candidate_count", keep},
          {"candidate_limit", max_candidates},
          {"typical_pattern_estimate", rounded_or_null(typical, 4)},
          {"candidates", std::move(candidates)}};
}

}  // namespace ks
