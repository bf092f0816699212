/*
 * Decides whether to show a magic moment after a sentence. find_candidate_magic_moment first
 * requires enough saved sessions since the last moment, then picks the best eligible candidate,
 * then rolls for rarity. Only when all three pass does it record the pattern among the recent
 * ones, log the details and return the line with the stats fields to save. apply_stats_update
 * writes those fields into the profile's stats record.
 */
#include "engine/magic_moment.hpp"

#include <algorithm>

#include "engine/candidate_gates.hpp"
#include "support/json_fields.hpp"
#include "support/numbers.hpp"

namespace ks {
namespace {

double last_magic_session_count(const Json& profile_stats) {
  // A profile that never had a moment reads as -999, so the spacing test passes at once: 3 saved
  // sessions give 3 - (-999) = 1002.
  return number_at(profile_stats, "last_magic_moment_session_count").value_or(-999.0);
}

bool is_eligible(const Json& candidate, const std::vector<std::string>& recent) {
  const Json id = copy_or_null(candidate, "pattern_id");
  if (!id.is_string() || id.get<std::string>().empty()) return false;
  // Recently shown patterns are excluded. A candidate must also pass the shared gates, have at
  // least 10 effective samples and have a priority score of at least 5.5.
  return std::find(recent.begin(), recent.end(), id.get<std::string>()) == recent.end() &&
         is_pattern_type_usable(candidate) && is_history_confidence_usable(candidate) &&
         is_uncertainty_usable(candidate) &&
         number_or_zero(candidate, "total_effective_sample_count") >= 10 &&
         number_or_zero(candidate, "priority_score") >= 5.5 && seen_in_several_sessions(candidate);
}

bool ranks_above(const Json& a, const Json& b) {
  const double pa = number_or_zero(a, "priority_score"), pb = number_or_zero(b, "priority_score");
  // Higher priority ranks first and more samples break ties. Full ties keep the earlier candidate,
  // since the caller replaces only on a strict win.
  if (pa != pb) return pa > pb;
  return number_or_zero(a, "total_effective_sample_count") >
         number_or_zero(b, "total_effective_sample_count");
}

Json shown_details(const Json& candidate, double roll) {
  Json details = Json::object();
  details["source"] = "pattern_candidates_v1";
  for (const char* key : {"pattern_id", "pattern_type", "candidate_type", "priority_score",
                          "history_confidence", "uncertainty", "total_effective_sample_count"})
    details[key] = copy_or_null(candidate, key);
  details["rarity_roll"] = round_half_even(roll, 4);
  return details;
}

}  // namespace

MagicMoment find_candidate_magic_moment(const MagicMomentInputs& inputs,
                                        std::vector<std::string>& recent_magic_digraphs,
                                        Random& random, EventLog& log) {
  const Json& entries = array_at(inputs.candidates, "candidates");
  if (entries.empty()) return {};
  const double since_last = static_cast<double>(inputs.saved_session_count) -
                            last_magic_session_count(inputs.profile_stats);
  // Example: 14 saved sessions with the last moment at 5 gives 9, below the spacing of 10, so
  // nothing is shown.
  if (since_last < MAGIC_MOMENT_SPACING) return {};
  const Json* best = nullptr;
  for (const Json& candidate : entries) {
    if (!is_eligible(candidate, recent_magic_digraphs)) continue;
    if (best == nullptr || ranks_above(candidate, *best)) best = &candidate;
  }
  if (best == nullptr) return {};
  // The roll is drawn only once a best candidate exists; a roll exactly equal to the chance still
  // shows.
  const double roll = random.roll();
  if (roll > MAGIC_MOMENT_CHANCE) return {};

  const std::string pattern = (*best)["pattern_id"].get<std::string>();
  recent_magic_digraphs.push_back(pattern);
  // The oldest patterns are dropped first, keeping at most RECENT_MAGIC_LIMIT.
  while (recent_magic_digraphs.size() > RECENT_MAGIC_LIMIT)
    recent_magic_digraphs.erase(recent_magic_digraphs.begin());
  MagicMoment moment;
  moment.stats_update["last_magic_moment_session_count"] = inputs.saved_session_count;
  moment.stats_update["last_magic_moment_pattern"] = pattern;
  moment.stats_update["last_magic_moment_time"] = inputs.now;
  log.write_debug_event("magic_moment_shown", shown_details(*best, roll));
  moment.line = "KeyStave keeps noticing a small pause around \"" + pattern +
                "\". Quietly working that into practice.";
  return moment;
}

void apply_stats_update(Json& profile_stats, const Json& stats_update) {
  // A null or non-object stats record is replaced by an empty object before the fields are
  // written.
  if (!profile_stats.is_object()) profile_stats = Json::object();
  for (const auto& [key, value] : stats_update.items()) profile_stats[key] = value;
}

}  // namespace ks
