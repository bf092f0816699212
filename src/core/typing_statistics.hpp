#pragma once
// Condenses one sentence's capture logs into the numbers later sentences are compared
// against: the slowest letter transitions, speed and mean flight times.
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/event_log.hpp"
#include "support/json.hpp"

namespace ks {

// One record of the slowest-transitions list.
struct SlowTransition {
  std::string digraph;  // digraph or trigraph text, case as logged
  double average_time = 0;
  int count = 0;
  bool operator==(const SlowTransition&) const = default;
};

// Up to five transitions by mean flight time, slowest first; ties keep first appearance.
std::vector<SlowTransition> analyze_digraphs(const Json& digraph_log);

// The list as records {digraph, average_time, count}, for the console.
Json slowest_transitions_to_json(const std::vector<SlowTransition>& slowest);

// Mean flight time of keystroke entries of one key class ("SPACE", ...); 0 when none.
double get_avg_by_type(const Json& keystroke_log, std::string_view key_class);

// One sentence's speed and mean times; no value is rounded.
struct SessionStatistics {
  std::optional<double> wpm{};  // absent when the duration is not positive
  double avg_flight = 0;
  double avg_space_time = 0;
  double avg_punctuation_time = 0;
  double avg_error_latency = 0;

  double wpm_or_zero() const { return wpm.value_or(0.0); }
  // The speed as records and texts keep it: an unmeasured one is the integer 0.
  Json wpm_json() const { return wpm ? Json(*wpm) : Json(0); }
};

// The map {wpm, avg_flight, avg_space_time, avg_punctuation_time, avg_error_latency}.
Json to_record(const SessionStatistics& statistics);

// Reads the keystroke log in its record form; prints the statistics block.
SessionStatistics session_statistics(const Json& keystroke_log,
                                     std::span<const double> error_latencies, EventLog& events,
                                     std::ostream& console);

// Per-run lists of sentence means, never saved.
struct UserBaselines {
  std::vector<double> flight_time;
  std::vector<double> space_time;
  std::vector<double> punctuation_time;
};

// Mean of the list named key ("flight_time", "space_time", "punctuation_time"); 0 when
// the name is unknown or the list is empty.
double get_user_baseline(const UserBaselines& baselines, std::string_view key);

}  // namespace ks
