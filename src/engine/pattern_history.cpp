/*
 * Builds the pattern history object, one entry per pattern that appears in the current summary or
 * has usable evidence in a saved summary. accumulate walks the history items newest first and
 * pools each pattern's saved estimate, weighted by its effective sample count, into long-term
 * lists; the first recent_session_limit items also go into recent lists. history_entry then
 * combines one pattern's pooled evidence with its current-session entry into estimates, counts,
 * labels, a trend and notes. The public builder caps the items at max_sessions before pooling, and
 * the path overload loads the items first and then delegates.
 */
#include "engine/pattern_history.hpp"

#include <map>

#include "engine/robust_estimates.hpp"
#include "support/json_fields.hpp"

namespace ks {
namespace {

// A sum that stays an integer while every addend is one, as the stored counts are.
struct Count {
  // Holds the sum as a double, while integral records whether every addend so far was a JSON
  // integer.
  double value = 0;
  bool integral = true;
  void add(const Json& number) {
    value += number.get<double>();
    integral = integral && number.is_number_integer();
  }
  // An integer result keeps summed counts such as 5 + 7 as 12 instead of 12.0; once any addend was
  // a float, e.g. 3 + 2.5, the sum is written as 5.5.
  Json to_json() const { return integral ? Json(static_cast<long long>(value)) : Json(value); }
};

// Pooled evidence for one pattern. pattern_type comes from the first session that had usable
// evidence for it. recent holds only the estimates of the first recent_session_limit items,
// long_term those of every item used, and each has its own count sum and session tally.
struct Accumulator {
  Json pattern_type;
  std::vector<WeightedValue> recent, long_term;
  Count recent_count, long_term_count;
  long long recent_sessions = 0, long_term_sessions = 0;
};

std::map<std::string, Accumulator> accumulate(std::span<const PatternHistoryItem> history,
                                              int recent_session_limit) {
  std::map<std::string, Accumulator> found;
  for (std::size_t i = 0; i < history.size(); ++i) {
    // Items are newest first, so a low index means recent: with a limit of 8, items 0 to 7 feed
    // both lists and item 8 onward only the long-term one. A limit of zero or below leaves every
    // recent list empty.
    const bool recent = static_cast<long long>(i) < recent_session_limit;
    for (const auto& [id, entry] : object_at(history[i].pattern_summary, "patterns").items()) {
      if (!entry.is_object()) continue;
      const auto estimate = get_pattern_estimate_value(entry);
      const Json* count = field_at(entry, "effective_sample_count");
      // An entry counts as evidence only with an estimate and a finite, positive effective sample
      // count. Summaries saved while timing was unusable store a count of 0, so their entries are
      // skipped: they create no accumulator and add no session.
      if (!estimate || !count || !is_finite_number(*count) || count->get<double>() <= 0) continue;
      // try_emplace creates the accumulator only on the first qualifying sighting, so the type is
      // read from the newest session that had evidence.
      auto [it, created] = found.try_emplace(id);
      Accumulator& acc = it->second;
      if (created) {
        const Json* type = field_at(entry, "pattern_type");
        acc.pattern_type = type ? *type : Json("pattern");
      }
      // The same weighted value goes into both lists, so the recent estimate is the weighted mean
      // of a newest-first subset of the long-term values.
      const WeightedValue weighted{estimate, count->get<double>()};
      acc.long_term.push_back(weighted);
      acc.long_term_count.add(*count);
      ++acc.long_term_sessions;
      if (recent) {
        acc.recent.push_back(weighted);
        acc.recent_count.add(*count);
        ++acc.recent_sessions;
      }
    }
  }
  return found;
}

// Either side may be absent. current is null when the pattern occurs only in saved sessions, and
// acc is null when no saved session had qualifying evidence; in that case the static empty
// accumulator supplies zero counts, empty lists and the type "pattern".
Json history_entry(const std::string& id, const Json* current, const Accumulator* acc) {
  static const Accumulator none{Json("pattern"), {}, {}, {}, {}, 0, 0};
  const Accumulator& a = acc ? *acc : none;
  const Json empty = Json::object();
  const Json& entry = current ? *current : empty;
  const auto current_estimate = get_pattern_estimate_value(entry);
  const Json* count_field = field_at(entry, "effective_sample_count");
  // A missing or non-finite current count becomes the integer 0, so the sums, the trend and the
  // notes below treat it as no evidence.
  const Json current_count = count_field && is_finite_number(*count_field) ? *count_field : Json(0);
  const auto recent_estimate = calculate_weighted_average_value(a.recent);
  const auto long_term_estimate = calculate_weighted_average_value(a.long_term);
  // Total evidence is the current count plus all long-term counts. For example, 6 current and 14
  // historical give 20, which labels history confidence high and uncertainty low.
  Count total;
  total.add(current_count);
  total.add(a.long_term_count.to_json());
  // The trend compares the current estimate with the recent weighted average only; the long-term
  // estimate plays no part in it.
  const std::string trend = calculate_pattern_history_trend(
      current_estimate, recent_estimate, current_count.get<double>(), a.recent_count.value);
  Json notes = Json::array();
  if (current_count.get<double>() <= 0) notes.push_back("No usable current-session timing sample.");
  if (a.long_term_count.value <= 0) notes.push_back("No usable historical timing samples yet.");
  if (trend == "unknown") notes.push_back("Not enough evidence for a current-vs-recent trend.");

  // The current entry's type takes precedence over the one remembered from history. Confidence
  // falls back to "none" for a pattern that is absent from this sentence.
  const Json* type = field_at(entry, "pattern_type");
  const Json* confidence = field_at(entry, "confidence");
  return JsonMembers(16)
      .add("pattern_id", id)
      .add("pattern_type", type ? *type : a.pattern_type)
      .add("current_session_estimate", rounded_or_null(current_estimate, 4))
      .add("recent_estimate", rounded_or_null(recent_estimate, 4))
      .add("long_term_estimate", rounded_or_null(long_term_estimate, 4))
      .add("current_effective_sample_count", current_count)
      .add("recent_effective_sample_count", a.recent_count.to_json())
      .add("long_term_effective_sample_count", a.long_term_count.to_json())
      .add("total_effective_sample_count", total.to_json())
      .add("current_confidence", confidence ? *confidence : Json("none"))
      .add("history_confidence", get_history_confidence_label(total.value))
      .add("uncertainty", get_history_uncertainty_label(total.value))
      .add("current_vs_recent_trend", trend)
      .add("recent_session_count", a.recent_sessions)
      .add("long_term_session_count", a.long_term_sessions)
      .add("notes", std::move(notes))
      .take();
}

}  // namespace

// Items with no value, no weight or a weight of zero or less are skipped. For example, 0.2 with
// weight 3 and 0.3 with weight 1 give (0.6 + 0.3) / 4 = 0.225. The any flag ensures weight_sum is
// positive before the division.
std::optional<double> calculate_weighted_average_value(std::span<const WeightedValue> values) {
  double weighted_sum = 0, weight_sum = 0;
  bool any = false;
  for (const WeightedValue& v : values) {
    if (!v.value || !v.weight || *v.weight <= 0) continue;
    weighted_sum += *v.value * *v.weight;
    weight_sum += *v.weight;
    any = true;
  }
  if (!any) return std::nullopt;
  return weighted_sum / weight_sum;
}

// Thresholds are checked from the top, so each label covers a half-open range: 10 to just under 20
// is medium, and anything below 1, including negatives, is none.
std::string get_history_confidence_label(double total) {
  if (total >= 20) return "high";
  if (total >= 10) return "medium";
  if (total >= 4) return "low";
  if (total >= 1) return "very_low";
  return "none";
}

std::string get_history_uncertainty_label(double total) {
  if (total >= 20) return "low";
  if (total >= 10) return "medium";
  if (total >= 1) return "high";
  return "unknown";
}

std::string calculate_pattern_history_trend(std::optional<double> current,
                                            std::optional<double> recent, double current_count,
                                            double recent_count) {
  // A trend needs both estimates, at least 2 current and 4 recent effective samples, and a
  // positive recent estimate, which is the divisor below.
  if (!current || !recent || current_count < 2 || recent_count < 4 || *recent <= 0)
    return "unknown";
  // This is the relative change against the recent estimate. Current 0.25 against recent 0.2 gives
  // 0.25, which is slower_than_recent; current 0.18 gives -0.1, which is similar_to_recent.
  const double ratio = (*current - *recent) / *recent;
  if (ratio > 0.15) return "slower_than_recent";
  if (ratio < -0.15) return "faster_than_recent";
  return "similar_to_recent";
}

Json build_pattern_history_summary(const Json& current_summary,
                                   std::span<const PatternHistoryItem> history, int max_sessions,
                                   int recent_session_limit) {
  // A negative max_sessions counts as zero, so no history is used; otherwise only the newest
  // max_sessions items are kept.
  const std::size_t used =
      std::min(history.size(), static_cast<std::size_t>(std::max(max_sessions, 0)));
  history = history.first(used);
  const std::map<std::string, Accumulator> found = accumulate(history, recent_session_limit);
  const Json& current_patterns = object_at(current_summary, "patterns");
  // The std::map merges the ids of the current summary and the history, sorted by id with each id
  // once. try_emplace never replaces a current entry's pointer with nullptr.
  std::map<std::string, const Json*> ids;
  for (const auto& [id, entry] : current_patterns.items()) ids[id] = &entry;
  for (const auto& [id, acc] : found) ids.try_emplace(id, nullptr);

  JsonMembers patterns(ids.size());
  for (const auto& [id, current] : ids) {
    auto acc = found.find(id);
    patterns.add(id, history_entry(id, current, acc == found.end() ? nullptr : &acc->second));
  }
  const Json* version = field_at(current_summary, "model_version");
  // max_sessions_checked reports the requested cap, while historical_session_count reports the
  // number of items actually used after the cap.
  return {{"model_version", PATTERN_HISTORY_VERSION},
          {"source", "saved_pattern_summaries_plus_current_session"},
          {"current_pattern_summary_version", version ? *version : Json(nullptr)},
          {"historical_session_count", history.size()},
          {"recent_session_limit", recent_session_limit},
          {"max_sessions_checked", max_sessions},
          {"pattern_count", ids.size()},
          {"patterns", patterns.take()}};
}

// Loads the profile's items from the sessions file, then builds from them. max_sessions is passed
// to both the loader and the builder, so the builder's cap applies again to whatever the loader
// returns.
Json build_pattern_history_summary(const Json& current_summary,
                                   const std::filesystem::path& sessions_file,
                                   const std::string& user, EventLog& events, int max_sessions,
                                   int recent_session_limit) {
  const auto history =
      load_shared_pattern_summary_history(sessions_file, user, events, max_sessions);
  return build_pattern_history_summary(current_summary, *history, max_sessions,
                                       recent_session_limit);
}

}  // namespace ks
