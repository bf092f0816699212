/*
 * Turns the keystroke and digraph logs, read as JSON arrays, into averages: grouped flight times
 * for letter runs, mean dwell, flight and error-detection times, per-class flight means and words
 * per minute. Entries lacking a numeric field are skipped rather than counted as zero, and a log
 * that is not an array behaves as empty. session_statistics also prints a console block, and its
 * duration step may write debug events.
 */
#include "core/typing_statistics.hpp"

#include <algorithm>
#include <numeric>

#include "core/session_duration.hpp"
#include "support/json_fields.hpp"
#include "support/numbers.hpp"

namespace ks {
namespace {

// Empty input gives 0 instead of a division by zero; every average here relies on this.
double mean_or_zero(std::span<const double> values) {
  if (values.empty()) return 0;
  return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

std::vector<double> numbers_of(const Json& log, const char* key) {
  std::vector<double> values;
  if (!log.is_array()) return values;
  for (const Json& entry : log)
    if (auto value = number_at(entry, key)) values.push_back(*value);
  return values;
}

}  // namespace

std::vector<SlowTransition> analyze_digraphs(const Json& digraph_log) {
  // order and groups run in parallel: groups[i] holds the flights of order[i], in first-seen
  // order, so the stable sort below breaks ties by first appearance.
  std::vector<std::string> order;
  std::vector<std::vector<double>> groups;
  if (digraph_log.is_array()) {
    for (const Json& entry : digraph_log) {
      auto flight = number_at(entry, "flight_time");
      const Json* text = field_at(entry, "digraph");
      if (!flight || !text || !text->is_string()) continue;
      const std::string& digraph = text->get_ref<const std::string&>();
      // Linear search, so the cost grows with the number of distinct digraphs times the number of
      // entries.
      auto it = std::find(order.begin(), order.end(), digraph);
      if (it == order.end()) {
        order.push_back(digraph);
        groups.emplace_back();
        it = order.end() - 1;
      }
      groups[static_cast<std::size_t>(it - order.begin())].push_back(*flight);
    }
  }
  std::vector<SlowTransition> result;
  for (std::size_t i = 0; i < order.size(); ++i)
    result.push_back({order[i], mean_or_zero(groups[i]), static_cast<int>(groups[i].size())});
  // Example: "th" 0.2, "he" 0.3 and "in" 0.2 sort to he, th, in; only the first five remain.
  std::stable_sort(result.begin(), result.end(),
                   [](const auto& a, const auto& b) { return a.average_time > b.average_time; });
  if (result.size() > 5) result.resize(5);
  return result;
}

Json slowest_transitions_to_json(const std::vector<SlowTransition>& slowest) {
  Json list = Json::array();
  for (const auto& s : slowest)
    list.push_back({{"digraph", s.digraph}, {"average_time", s.average_time}, {"count", s.count}});
  return list;
}

double get_avg_by_type(const Json& keystroke_log, std::string_view key_class) {
  std::vector<double> flights;
  if (keystroke_log.is_array()) {
    for (const Json& entry : keystroke_log) {
      const Json* type = field_at(entry, "event_type");
      auto flight = number_at(entry, "flight_time");
      // The comparison is exact and case-sensitive, so "space" does not match "SPACE".
      if (type && type->is_string() && type->get_ref<const std::string&>() == key_class && flight)
        flights.push_back(*flight);
    }
  }
  return mean_or_zero(flights);
}

Json to_record(const SessionStatistics& s) {
  return {{"wpm", s.wpm_json()},
          {"avg_flight", s.avg_flight},
          {"avg_space_time", s.avg_space_time},
          {"avg_punctuation_time", s.avg_punctuation_time},
          {"avg_error_latency", s.avg_error_latency}};
}

SessionStatistics session_statistics(const Json& keystroke_log,
                                     std::span<const double> error_latencies, EventLog& events,
                                     std::ostream& console) {
  SessionStatistics s;
  const double avg_dwell = mean_or_zero(numbers_of(keystroke_log, "dwell_time"));
  s.avg_flight = mean_or_zero(numbers_of(keystroke_log, "flight_time"));
  s.avg_error_latency = mean_or_zero(error_latencies);
  // Every entry of the log counts as one typed character.
  const std::size_t typed = keystroke_log.is_array() ? keystroke_log.size() : 0;
  const Json duration = calculate_current_session_duration(keystroke_log, events);
  // duration is either float seconds or the integer 0; get<double> reads both.
  const double seconds = duration.get<double>();
  // Five characters make a word; e.g. 50 entries over 30 seconds give (50 / 5) / 0.5 = 20 WPM. A
  // zero duration leaves wpm absent, and the console prints 0.
  if (seconds > 0) s.wpm = (static_cast<double>(typed) / 5.0) / (seconds / 60.0);

  // Only the printed values are rounded, half to even, to 4 places and WPM to 2; the returned
  // fields keep full precision.
  console << "\nSESSION STATISTICS\n"
          << std::string(18, '-') << "\n"
          << "Characters typed: " << typed << "\n"
          << "Errors corrected: " << error_latencies.size() << "\n"
          << "Average dwell time: " << format_float(round_half_even(avg_dwell, 4)) << "\n"
          << "Average flight time: " << format_float(round_half_even(s.avg_flight, 4)) << "\n"
          << "Average error detection: " << format_float(round_half_even(s.avg_error_latency, 4))
          << "\n"
          << "WPM: " << (s.wpm ? format_float(round_half_even(*s.wpm, 2)) : std::string("0"))
          << "\n";

  // These are computed after printing and do not appear in the console block.
  s.avg_space_time = get_avg_by_type(keystroke_log, "SPACE");
  s.avg_punctuation_time = get_avg_by_type(keystroke_log, "PUNCTUATION");
  return s;
}

double get_user_baseline(const UserBaselines& baselines, std::string_view key) {
  if (key == "flight_time") return mean_or_zero(baselines.flight_time);
  if (key == "space_time") return mean_or_zero(baselines.space_time);
  if (key == "punctuation_time") return mean_or_zero(baselines.punctuation_time);
  return 0;
}

}  // namespace ks
