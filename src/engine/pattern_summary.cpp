/*
 * Builds the pattern summary of one sentence from its digraph log. Entries are grouped by
 * lowercased digraph text in first-seen order. Each group's flight times are filtered to clean
 * samples, and robust statistics of those samples become one pattern entry. Session quality
 * decides whether the clean samples count as effective evidence, which the pattern history later
 * pools across sessions.
 */
#include "engine/pattern_summary.hpp"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "engine/robust_estimates.hpp"
#include "support/json_fields.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

struct PatternSamples {
  std::string id;
  std::vector<const Json*> flights;  // may point at null or non-numbers
};

// Groups are found by linear search, so the cost grows with the number of distinct ids. Entries
// with missing or empty digraph text are dropped. The stored pointers refer into digraph_log or to
// the static null, so digraph_log must outlive the groups.
std::vector<PatternSamples> group_by_pattern(const Json& digraph_log) {
  std::vector<PatternSamples> patterns;
  if (!digraph_log.is_array()) return patterns;
  static const Json null_value = nullptr;
  for (const Json& entry : digraph_log) {
    const std::string text = string_at(entry, "digraph");
    if (text.empty()) continue;
    const std::string id = to_lower(text);
    auto it = std::find_if(patterns.begin(), patterns.end(),
                           [&](const PatternSamples& p) { return p.id == id; });
    if (it == patterns.end()) it = patterns.insert(patterns.end(), PatternSamples{id, {}});
    const Json* flight = field_at(entry, "flight_time");
    // A missing flight time is stored as a pointer to the static null, so sample_count still
    // counts it while clean_samples excludes it.
    it->flights.push_back(flight ? flight : &null_value);
  }
  return patterns;
}

// Keeps finite numbers from 0 to MAX_CLEAN_FLIGHT_SECONDS inclusive. For example, flights 0.12,
// null, -0.1 and 12 leave only 0.12.
std::vector<double> clean_samples(const std::vector<const Json*>& flights) {
  std::vector<double> clean;
  for (const Json* flight : flights) {
    if (!is_finite_number(*flight)) continue;
    const double value = flight->get<double>();
    if (value >= 0 && value <= MAX_CLEAN_FLIGHT_SECONDS) clean.push_back(value);
  }
  return clean;
}

std::string pattern_type_of(const std::string& id) {
  // The length comes from text_length rather than byte size: 2 gives digraph, 3 gives trigraph and
  // any other length gives pattern.
  switch (text_length(id)) {
    case 2:
      return "digraph";
    case 3:
      return "trigraph";
    default:
      return "pattern";
  }
}

Json pattern_entry(const PatternSamples& p, bool timing_usable) {
  const std::vector<double> clean = clean_samples(p.flights);
  // Every flight that is not clean is counted as excluded, including missing ones; in the example
  // above, three are excluded.
  const std::size_t excluded = p.flights.size() - clean.size();
  Json notes = Json::array();
  if (excluded > 0)
    notes.push_back(std::to_string(excluded) + " timing sample(s) excluded as unusual.");
  if (!timing_usable)
    notes.push_back("Session quality did not mark timing data as fully usable for adaptation.");

  std::optional<double> mean, median, trimmed, low, high, range;
  if (!clean.empty()) {
    mean = std::accumulate(clean.begin(), clean.end(), 0.0) / static_cast<double>(clean.size());
    median = calculate_median_value(clean);
    trimmed = calculate_trimmed_mean_value(clean);
    low = *std::min_element(clean.begin(), clean.end());
    high = *std::max_element(clean.begin(), clean.end());
    range = *high - *low;
  }
  // effective_sample_count is 0 whenever timing is not usable, which makes the pattern history
  // skip this entry. confidence still reflects the clean count.
  return {{"pattern_id", p.id},
          {"pattern_type", pattern_type_of(p.id)},
          {"sample_count", p.flights.size()},
          {"clean_sample_count", clean.size()},
          {"effective_sample_count", timing_usable ? clean.size() : 0},
          {"confidence", get_pattern_confidence_label(static_cast<double>(clean.size()))},
          {"usable_for_adaptive_timing", timing_usable && !clean.empty()},
          {"mean_flight_time", rounded_or_null(mean, 4)},
          {"median_flight_time", rounded_or_null(median, 4)},
          {"trimmed_mean_flight_time", rounded_or_null(trimmed, 4)},
          {"min_flight_time", rounded_or_null(low, 4)},
          {"max_flight_time", rounded_or_null(high, 4)},
          {"range_flight_time", rounded_or_null(range, 4)},
          {"notes", std::move(notes)}};
}

// A quality field copied as is, or null when the object lacks it.
Json copied_or_null(const Json& quality, const char* key) {
  const Json* value = field_at(quality, key);
  return value ? *value : Json(nullptr);
}

}  // namespace

Json build_current_pattern_summary(const Json& digraph_log, const Json& session_quality) {
  // Timing counts as usable only when usable_for.adaptive_timing in the quality object is true.
  const bool timing_usable =
      is_true_at(object_at(session_quality, "usable_for"), "adaptive_timing");
  Json patterns = Json::object();
  for (const PatternSamples& p : group_by_pattern(digraph_log))
    patterns[p.id] = pattern_entry(p, timing_usable);
  return {
      {"model_version", PATTERN_SUMMARY_VERSION},
      {"source", "current_session"},
      {"session_quality", copied_or_null(session_quality, "quality")},
      {"primary_adaptation_usable", copied_or_null(session_quality, "primary_adaptation_usable")},
      {"usable_for_adaptive_timing", timing_usable},
      {"pattern_count", patterns.size()},
      {"patterns", std::move(patterns)}};
}

}  // namespace ks
