/*
 * Builds JSON values shaped like session-file entries: keystrokes, corrections, digraphs, error
 * events and saved pattern summaries. Most fields are fixed, so a test passes only the values it
 * varies. summary_of builds each pattern with saved_summary and gathers the entries into one
 * patterns object.
 */
#pragma once
// Capture-log entries and saved summaries in the shapes the session file holds.
#include <string>

#include "support/json.hpp"

namespace ks::testlogs {

inline Json keystroke(const std::string& type, const Json& press, double release,
                      const Json& flight) {
  // The dwell time is derived only from a numeric press. For example, press 1.0 and release 1.25
  // give 0.25. A null press gives a null dwell.
  const Json dwell = press.is_number() ? Json(release - press.get<double>()) : Json(nullptr);
  return {{"event_type", type},
          {"index", 0},
          {"key", "a"},
          {"press_time", press},
          {"release_time", release},
          {"dwell_time", dwell},
          {"flight_time", flight},
          {"is_correct", true}};
}

// The press and flight times are null, so the dwell time is null too.
inline Json correction(double release) {
  return keystroke("CORRECTION", nullptr, release, nullptr);
}

// The keys are the first and last bytes of text, so "th" gives t and h.
inline Json digraph(const std::string& text, const Json& flight) {
  return {{"index", 1},
          {"digraph", text},
          {"first_key", text.substr(0, 1)},
          {"second_key", text.substr(text.size() - 1)},
          {"flight_time", flight}};
}

inline Json error_event(bool resolved, const Json& latency, int backspaces,
                        bool ended_unresolved = false) {
  // The latency is taken as given and is not derived from start_time and resolved_time.
  return {{"error_type", "wrong_key"},
          {"started_at_index", 1},
          {"expected_char", "a"},
          {"typed_char", "x"},
          {"typed_snapshot", "cx"},
          {"start_time", 10.0},
          {"resolved", resolved},
          {"resolved_time", resolved ? Json(11.0) : Json(nullptr)},
          {"correction_latency", latency},
          {"backspaces_used", backspaces},
          {"ended_session_unresolved", ended_unresolved}};
}

// A saved pattern summary with one pattern whose median and effective count are given.
inline Json saved_summary(const std::string& id, const Json& median, const Json& effective) {
  // An id of two bytes is typed as a digraph, and any other length as a trigraph.
  return {{"model_version", "pattern_summary_v1"},
          {"source", "current_session"},
          {"session_quality", "good"},
          {"primary_adaptation_usable", true},
          {"usable_for_adaptive_timing", true},
          {"pattern_count", 1},
          {"patterns",
           {{id,
             {{"pattern_id", id},
              {"pattern_type", id.size() == 2 ? "digraph" : "trigraph"},
              {"effective_sample_count", effective},
              {"confidence", "low"},
              {"median_flight_time", median}}}}}};
}

}  // namespace ks::testlogs

namespace ks::testlogs {

// median and effective are Json so that tests can pass null or values of the wrong type.
struct PatternSpec {
  std::string id;
  Json median;
  Json effective;
};

// A pattern summary holding the given patterns, in order.
inline Json summary_of(const std::vector<PatternSpec>& specs) {
  // The summary starts from a one-pattern summary for its top-level fields, and that placeholder
  // pattern is then cleared.
  Json summary = saved_summary("xx", nullptr, 0);
  summary["patterns"] = Json::object();
  for (const auto& s : specs)
    summary["patterns"][s.id] = saved_summary(s.id, s.median, s.effective)["patterns"][s.id];
  // pattern_count is recounted from the object, so a repeated id replaces the earlier entry. For
  // example, th, he, th gives 2.
  summary["pattern_count"] = summary["patterns"].size();
  return summary;
}

}  // namespace ks::testlogs
