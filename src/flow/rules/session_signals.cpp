/*
 * Builds the signals map stored with a sentence's record. It holds up to three slowest patterns,
 * lowercased, and how many of them are movement-heavy on the given key positions. It also flags
 * whether space and punctuation flight times ran slow. Keystrokes without a finite flight time are
 * left out of every mean.
 */
#include "flow/rules/session_signals.hpp"

#include <cmath>
#include <numeric>

#include "core/movement.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

// Callers only pass non-empty vectors: is_slowdown returns early on an empty group, and the
// all-keys mean is taken only when `all` has entries. So the division by size never divides by
// zero.
double mean(const std::vector<double>& values) {
  return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// Against the run's reference when it is positive, else against all keys of the sentence.
bool is_slowdown(const std::vector<double>& times, double reference, double all_keys_mean) {
  // A category with no measured keystrokes is never a slowdown.
  if (times.empty()) return false;
  // With a positive baseline the bar is 10% above it. For example, a baseline of 200 ms sets the
  // bar at 220 ms, so a mean of 225 ms is a slowdown.
  if (reference > 0) return mean(times) > 1.1 * reference;
  // Without a positive baseline the bar is 20% above all keys' mean. A mean of 225 ms against an
  // all-keys mean of 190 ms meets a bar of 228 ms, so it is not a slowdown.
  return mean(times) > 1.2 * all_keys_mean;
}

}  // namespace

Json collect_session_signals(const std::vector<SlowTransition>& slowest,
                             const std::string& lesson_mode,
                             const std::vector<KeystrokeEntry>& keystroke_log,
                             const UserBaselines& baselines,
                             const std::map<std::string, KeyPosition>& positions) {
  Json weak = Json::array();
  long long movement_count = 0;
  // Only the first three entries count, in the order `slowest` gives them, so movement_count
  // ranges from 0 to 3.
  for (std::size_t i = 0; i < slowest.size() && i < 3; ++i) {
    const std::string pattern = to_lower(slowest[i].digraph);
    if (is_movement_heavy(pattern, positions)) ++movement_count;
    weak.push_back(pattern);
  }
  std::vector<double> all, spaces, punctuation;
  for (const KeystrokeEntry& entry : keystroke_log) {
    // A missing, NaN or infinite flight time is skipped for every mean, so one bad stamp cannot
    // skew the comparisons.
    if (!entry.flight_time || !std::isfinite(*entry.flight_time)) continue;
    const double flight = *entry.flight_time;
    all.push_back(flight);
    // A keystroke always joins `all` and, depending on its type, also its own category.
    if (entry.event_type == "SPACE") spaces.push_back(flight);
    if (entry.event_type == "PUNCTUATION") punctuation.push_back(flight);
  }
  bool space_slowdown = false;
  bool punctuation_slowdown = false;
  // With no usable flight times both flags stay false.
  if (!all.empty()) {
    const double all_mean = mean(all);
    // A baseline value that is not positive makes is_slowdown compare against the all-keys mean
    // instead.
    space_slowdown = is_slowdown(spaces, get_user_baseline(baselines, "space_time"), all_mean);
    punctuation_slowdown =
        is_slowdown(punctuation, get_user_baseline(baselines, "punctuation_time"), all_mean);
  }
  return {{"lesson_mode", lesson_mode},
          {"weak_digraphs", weak},
          {"movement_count", movement_count},
          {"space_slowdown", space_slowdown},
          {"punctuation_slowdown", punctuation_slowdown}};
}

}  // namespace ks
