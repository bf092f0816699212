/*
 * Compares this sentence's slow-pattern averages with the previous sentence's map and words the
 * outcome. It also formats the speed change and the list of recent speeds. Only patterns found in
 * both maps with a non-zero previous value get a remark.
 */
#include "flow/rules/session_trends.hpp"

#include "flow/texts/speed_text.hpp"
#include "support/numbers.hpp"

namespace ks {

Json current_pattern_averages(const std::vector<SlowTransition>& slowest) {
  Json averages = Json::object();
  // A digraph listed twice overwrites its earlier entry, so the last average wins.
  for (const SlowTransition& t : slowest) averages[t.digraph] = t.average_time;
  return averages;
}

PatternTrends compare_pattern_averages(const Json& current, const Json& previous) {
  PatternTrends trends;
  // An empty previous map yields trends with all four lists empty.
  if (previous.empty()) return trends;
  for (const auto& [digraph, value] : current.items()) {
    if (!previous.contains(digraph)) continue;
    const double before = previous[digraph].get<double>();
    if (before == 0) continue;
    // The relative change from the previous average. For example, 200 to 170 gives -0.15, which is
    // improving; 200 to 215 gives 0.075, which is stable.
    const double ratio = (value.get<double>() - before) / before;
    const std::string quoted = "'" + digraph + "' transitions ";
    // The comparisons are strict, so a change of exactly ±0.1 counts as stable.
    if (ratio < -TREND_THRESHOLD) {
      trends.messages.push_back(quoted + "are getting smoother!");
      trends.improving.push_back(digraph);
    } else if (ratio > TREND_THRESHOLD) {
      trends.messages.push_back(quoted + "slowed slightly.");
      trends.worsening.push_back(digraph);
    } else {
      trends.messages.push_back(quoted + "are stabilizing.");
      trends.stable.push_back(digraph);
    }
  }
  return trends;
}

std::string format_speed_change(double change) {
  // The sign test uses the unrounded change, so a tiny positive change takes the upward arrow even
  // when it rounds to zero.
  const std::string rounded = format_float(round_half_even(change, 2));
  if (change > 0) return "\u2B06\uFE0F +" + rounded + " (Improving!)";
  if (change < 0) return "\u2B07\uFE0F " + rounded + " (Slower)";
  return "\u27A1\uFE0F 0 (No change)";
}

std::string format_recent_speeds(const std::vector<Json>& speeds) {
  std::string out;
  for (const Json& speed : speeds) {
    if (!out.empty()) out += ", ";
    out += speed_text(speed);
  }
  return out;
}

}  // namespace ks
