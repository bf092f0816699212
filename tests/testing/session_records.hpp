/*
 * Builds one made-up typing-session record as JSON text, for tests and benchmarks. A sentence
 * picked at random from a fixed pool is "typed" by type_sentence, which uses random timings and
 * occasionally makes a corrected mistake; this yields keystrokes, digraph and trigraph entries,
 * and error events. pattern_summary groups those flight times by pattern. pattern_history then
 * mixes the summary with randomly chosen pool patterns, pattern_candidates takes up to five of
 * them, and decision_receipt lists those. realistic_session_record runs this chain in order and
 * stores each result as serialized text in a RecordParts, whose set can swap one field's text
 * without rebuilding the others.
 */
#pragma once
// Realistic session records for tests and benchmarks: keystrokes with all their
// fields, digraph and trigraph entries, error events, session quality, pattern
// summary, history and candidates of the sizes a practised profile produces.
// Header-only so the benchmarks can use it without the test libraries.
#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/json.hpp"
#include "support/numbers.hpp"
#include "support/random.hpp"

namespace ks::testing {

// A record as its top-level fields ("key", JSON text) in file order, so many
// lines can share the large parts and differ in the small ones.
struct RecordParts {
  // Each pair is a key and its already-serialized JSON value; line() writes them in vector order,
  // so the order the fields were added is the order in the output.
  std::vector<std::pair<std::string, std::string>> fields;

  // Replaces the text of every field with this key; a key that is not present is ignored rather
  // than appended, so set can never add a field.
  void set(const std::string& key, const Json& value) {
    for (auto& [k, text] : fields)
      if (k == key) text = dumps(value);
  }
  // The key is escaped by dumping it as a JSON string, but the value text is pasted in unchanged,
  // so values must already be valid JSON. For example, fields ("a","1") and ("b","\"x\"") give
  // {"a": 1, "b": "x"}.
  std::string line() const {
    std::string out = "{";
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i) out += ", ";
      out += dumps(Json(fields[i].first)) + ": " + fields[i].second;
    }
    return out + "}";
  }
};

namespace detail {

// The function-local static is built once, on first call; both the sentence picks and
// all_pattern_ids read this same list.
inline const std::vector<std::string>& sentences() {
  static const std::vector<std::string> s = {
      "The quick brown fox jumps over the lazy dog.",
      "Practice makes progress when every key lands softly.",
      "Steady hands and calm breathing help the fingers flow.",
      "A good typist keeps the eyes on the screen, not the keys.",
      "Small daily sessions build speed better than long ones.",
      "Three wise owls watched the harvest moon rise slowly.",
      "Bright lanterns swayed gently above the quiet harbour.",
      "Every thought deserves a clear and simple sentence.",
      "Clever writers revise their drafts with patient care.",
      "The weather turned cold, so we lit the old stove.",
      "Twelve students gathered their notes before the exam.",
      "Fresh bread smells wonderful on a frosty morning.",
  };
  return s;
}

// Gives a target character its keystroke event_type. The cast to unsigned char keeps isalpha and
// isdigit defined for negative char values.
inline std::string key_class(char c) {
  if (c == ' ') return "SPACE";
  if (std::isalpha(static_cast<unsigned char>(c))) return "CHARACTER";
  if (std::isdigit(static_cast<unsigned char>(c))) return "NUMBER";
  if (std::string(".,!?;:'\"()-").find(c) != std::string::npos) return "PUNCTUATION";
  return "OTHER";
}

inline bool letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Takes its argument by value and lowercases the copy, so "Th" and "th" fold into one pattern id.
inline std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The output of typing one sentence: three arrays filled together, plus the clock at the start and
// at the last release. The digraphs array also holds the trigraph entries.
struct Typed {
  Json keystrokes = Json::array();
  Json digraphs = Json::array();
  Json errors = Json::array();
  double start = 0;
  double end = 0;
};

// press, dwell and flight are Json so that a correction keystroke can pass null for them, while
// release is always a number.
inline Json keystroke(const std::string& type, long long index, const std::string& key, Json press,
                      double release, Json dwell, Json flight, bool correct) {
  Json k = Json::object();
  k["event_type"] = type;
  k["index"] = index;
  k["key"] = key;
  k["press_time"] = press;
  k["release_time"] = release;
  k["dwell_time"] = dwell;
  k["flight_time"] = flight;
  k["is_correct"] = correct;
  return k;
}

// Describes a wrong key at position i that one backspace fixed. typed_snapshot is the target
// before i plus the wrong character: target "dog", i=1, wrong 'x' gives "dx". i must be inside
// target.
inline Json error_event(const std::string& target, std::size_t i, char wrong, double at,
                        double fixed) {
  Json e = Json::object();
  e["error_type"] = "wrong_key";
  e["started_at_index"] = i;
  e["expected_char"] = std::string(1, target[i]);
  e["typed_char"] = std::string(1, wrong);
  e["typed_snapshot"] = target.substr(0, i) + wrong;
  e["start_time"] = at;
  e["resolved"] = true;
  e["resolved_time"] = fixed;
  e["correction_latency"] = fixed - at;
  e["backspaces_used"] = 1;
  e["ended_session_unresolved"] = false;
  return e;
}

// Adds the patterns that end at position i: a digraph when the previous and current characters are
// letters, and also a trigraph when the two before are letters. For "fox" at i=2 it adds "ox" and
// "fox". Both reuse the current keystroke's flight, and the keys keep their original case.
inline void add_patterns(Typed& t, const std::string& target, std::size_t i, Json flight) {
  if (i >= 1 && letter(target[i - 1]) && letter(target[i])) {
    t.digraphs.push_back({{"index", i},
                          {"digraph", target.substr(i - 1, 2)},
                          {"first_key", std::string(1, target[i - 1])},
                          {"second_key", std::string(1, target[i])},
                          {"flight_time", flight}});
  }
  if (i >= 2 && letter(target[i - 2]) && letter(target[i - 1]) && letter(target[i])) {
    t.digraphs.push_back({{"index", i},
                          {"digraph", target.substr(i - 2, 3)},
                          {"first_key", std::string(1, target[i - 2])},
                          {"second_key", std::string(1, target[i])},
                          {"flight_time", flight}});
  }
}

// Walks the target once, moving a clock forward. A mistake, when drawn, adds a wrong keystroke, a
// backspace and an error event, then moves the clock to the correction time. Every character then
// gets its correct keystroke: flight 0.07 to 0.37 s after the clock, and dwell 0.05 to 0.13 s.
inline Typed type_sentence(Random& r, const std::string& target, double start) {
  Typed t;
  t.start = start;
  double clock = start;
  for (std::size_t i = 0; i < target.size(); ++i) {
    // The roll is drawn before the letter test, so every character uses up one roll, including
    // spaces and punctuation.
    if (r.roll() < 0.05 && letter(target[i])) {
      const char wrong = static_cast<char>('a' + r.index(26));
      const double press = clock + 0.1 + r.roll() * 0.2;
      const double release = press + 0.05 + r.roll() * 0.07;
      t.keystrokes.push_back(keystroke("CHARACTER", static_cast<long long>(i),
                                       std::string(1, wrong), press, release, release - press,
                                       press - clock, false));
      const double fixed = release + 0.2 + r.roll() * 0.4;
      // The backspace takes index i+1 and has no press, dwell or flight; only its release time,
      // the moment of the fix, is recorded.
      t.keystrokes.push_back(keystroke("CORRECTION", static_cast<long long>(i) + 1, "BACKSPACE",
                                       nullptr, fixed, nullptr, nullptr, false));
      // The error runs from the wrong key's release to the backspace, so its latency is 0.2 to 0.6
      // s.
      t.errors.push_back(error_event(target, i, wrong, release, fixed));
      clock = fixed;
    }
    const double flight = 0.07 + r.roll() * 0.3;
    const double press = clock + flight;
    const double release = press + 0.05 + r.roll() * 0.08;
    // The first character has no earlier key, so its flight is null. No pattern ends at index 0,
    // so add_patterns never stores that null.
    const Json flight_json = i == 0 ? Json(nullptr) : Json(press - clock);
    t.keystrokes.push_back(keystroke(key_class(target[i]), static_cast<long long>(i),
                                     std::string(1, target[i]), press, release, release - press,
                                     flight_json, true));
    add_patterns(t, target, i, flight_json);
    // The next flight is measured from this key's release.
    clock = release;
  }
  t.end = clock;
  return t;
}

// Summarises one pattern's flights from a sorted copy. The median is the middle value, or the mean
// of the two middle values: {0.2,0.1,0.4,0.3} sorts to 0.1..0.4, giving median (0.2+0.3)/2 = 0.25.
// Every sample counts as clean and effective, and the trimmed mean equals the plain mean. samples
// must be non-empty, because front, back and the division by n depend on it.
inline Json pattern_entry(const std::string& id, const std::vector<double>& samples) {
  std::vector<double> s = samples;
  std::sort(s.begin(), s.end());
  double sum = 0;
  for (double v : s) sum += v;
  const std::size_t n = s.size();
  const double median = n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
  const std::size_t c = n;
  Json e = Json::object();
  e["pattern_id"] = id;
  e["pattern_type"] = id.size() == 2 ? "digraph" : "trigraph";
  e["sample_count"] = n;
  e["clean_sample_count"] = c;
  e["effective_sample_count"] = c;
  // With c samples: 8 or more is high, 4 to 7 medium, 2 or 3 low, and 1 very_low; for example 5
  // samples give medium.
  e["confidence"] = c >= 8 ? "high" : c >= 4 ? "medium" : c >= 2 ? "low" : "very_low";
  e["usable_for_adaptive_timing"] = true;
  e["mean_flight_time"] = round_half_even(sum / n, 4);
  e["median_flight_time"] = round_half_even(median, 4);
  e["trimmed_mean_flight_time"] = round_half_even(sum / n, 4);
  e["min_flight_time"] = round_half_even(s.front(), 4);
  e["max_flight_time"] = round_half_even(s.back(), 4);
  e["range_flight_time"] = round_half_even(s.back() - s.front(), 4);
  e["notes"] = Json::array();
  return e;
}

// Groups flights under the lowercased pattern id. std::map sorts its keys, so order keeps the ids
// in the order first seen. Non-numeric flights are skipped, and an id with no samples gets no
// entry, which meets pattern_entry's non-empty requirement.
inline Json pattern_summary(const Json& digraphs) {
  std::vector<std::string> order;
  std::map<std::string, std::vector<double>> samples;
  for (const Json& d : digraphs) {
    const std::string id = lower(d["digraph"].get<std::string>());
    if (!samples.count(id)) order.push_back(id);
    if (d["flight_time"].is_number()) samples[id].push_back(d["flight_time"].get<double>());
  }
  Json patterns = Json::object();
  for (const auto& id : order)
    if (!samples[id].empty()) patterns[id] = pattern_entry(id, samples[id]);
  return {{"model_version", "pattern_summary_v1"},
          {"source", "current_session"},
          {"session_quality", "good"},
          {"primary_adaptation_usable", true},
          {"usable_for_adaptive_timing", true},
          {"pattern_count", patterns.size()},
          {"patterns", patterns}};
}

// Invents saved history for one id. When current is null (the pattern was not in this session),
// the current count is 0, the current estimate is null and the confidence is "none". long_count
// starts from recent_count, so it is never smaller. Example: now=3, recent 5, long 12 gives total
// 15, which is medium history confidence and medium uncertainty, and trend similar_to_recent since
// now>=2 and recent>=4.
inline Json history_entry(Random& r, const std::string& id, const Json* current) {
  const double recent = round_half_even(0.12 + r.roll() * 0.2, 4);
  const long long recent_count = r.integer(0, 14);
  const long long long_count = recent_count + r.integer(0, 30);
  const long long now = current ? (*current)["effective_sample_count"].get<long long>() : 0;
  const long long total = now + long_count;
  Json e = Json::object();
  e["pattern_id"] = id;
  e["pattern_type"] = id.size() == 2 ? "digraph" : "trigraph";
  e["current_session_estimate"] = current ? (*current)["median_flight_time"] : Json(nullptr);
  e["recent_estimate"] = recent_count ? Json(recent) : Json(nullptr);
  // The long-term estimate is set 4% above the recent one and is null when there are no long-term
  // samples.
  e["long_term_estimate"] = long_count ? Json(round_half_even(recent * 1.04, 4)) : Json(nullptr);
  e["current_effective_sample_count"] = now;
  e["recent_effective_sample_count"] = recent_count;
  e["long_term_effective_sample_count"] = long_count;
  e["total_effective_sample_count"] = total;
  e["current_confidence"] = current ? (*current)["confidence"] : Json("none");
  e["history_confidence"] = total >= 20   ? "high"
                            : total >= 10 ? "medium"
                            : total >= 4  ? "low"
                                          : "very_low";
  e["uncertainty"] = total >= 20 ? "low" : total >= 10 ? "medium" : "high";
  e["current_vs_recent_trend"] = now >= 2 && recent_count >= 4 ? "similar_to_recent" : "unknown";
  // The session counts are capped at 8 and 50, the same limits pattern_history reports.
  e["recent_session_count"] = std::min<long long>(recent_count, 8);
  e["long_term_session_count"] = std::min<long long>(long_count, 50);
  Json notes = Json::array();
  if (!now) notes.push_back("No usable current-session timing sample.");
  // Reads back the trend just stored, so this note always agrees with it.
  if (e["current_vs_recent_trend"] == "unknown")
    notes.push_back("Not enough evidence for a current-vs-recent trend.");
  e["notes"] = notes;
  return e;
}

// Every lowercased letter digraph and trigraph in the sentence pool. std::unique removes only
// adjacent repeats, so the sort must come first.
inline std::vector<std::string> all_pattern_ids() {
  std::vector<std::string> ids;
  for (const auto& s : sentences()) {
    for (std::size_t i = 1; i < s.size(); ++i) {
      if (letter(s[i - 1]) && letter(s[i])) ids.push_back(lower(s.substr(i - 1, 2)));
      if (i >= 2 && letter(s[i - 2]) && letter(s[i - 1]) && letter(s[i]))
        ids.push_back(lower(s.substr(i - 2, 3)));
    }
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

inline Json pattern_history(Random& r, const Json& summary) {
  // Built once across all calls, since the sentence pool never changes.
  static const std::vector<std::string> pool = all_pattern_ids();
  // Starts with every pattern from the current summary, each pointing at its entry. std::map keeps
  // ids sorted, so history entries, and the random draws they use, follow id order.
  std::map<std::string, const Json*> chosen;
  for (const auto& [id, entry] : summary["patterns"].items()) chosen[id] = &entry;
  const std::size_t wanted = static_cast<std::size_t>(r.integer(60, 100));
  // emplace ignores ids already chosen, so the loop continues until there are enough distinct ids.
  // The pool size bound stops it if the pool is smaller than wanted. If the summary already holds
  // more than wanted, nothing is added.
  while (chosen.size() < wanted && chosen.size() < pool.size())
    chosen.emplace(pool[r.index(pool.size())], nullptr);
  Json patterns = Json::object();
  for (const auto& [id, current] : chosen) patterns[id] = history_entry(r, id, current);
  return {{"model_version", "pattern_history_v1"},
          {"source", "saved_pattern_summaries_plus_current_session"},
          {"current_pattern_summary_version", "pattern_summary_v1"},
          {"historical_session_count", 50},
          {"recent_session_limit", 8},
          {"max_sessions_checked", 50},
          {"pattern_count", patterns.size()},
          {"patterns", patterns}};
}

// Walks the history patterns in the Json object's iteration order. It skips any with a total below
// 4 and stops once five are taken. Every candidate gets the same score and reason codes; only the
// copied history fields differ.
inline Json pattern_candidates(const Json& history) {
  Json candidates = Json::array();
  for (const auto& [id, h] : history["patterns"].items()) {
    if (candidates.size() == 5) break;
    if (h["total_effective_sample_count"].get<long long>() < 4) continue;
    candidates.push_back(
        {{"pattern_id", id},
         {"pattern_type", h["pattern_type"]},
         {"candidate_type", "recurring_slow_pattern"},
         {"priority_score", 6.125},
         {"history_confidence", h["history_confidence"]},
         {"uncertainty", h["uncertainty"]},
         {"current_vs_recent_trend", h["current_vs_recent_trend"]},
         {"current_session_estimate", h["current_session_estimate"]},
         {"recent_estimate", h["recent_estimate"]},
         {"long_term_estimate", h["long_term_estimate"]},
         {"slowdown_ratio", nullptr},
         {"current_effective_sample_count", h["current_effective_sample_count"]},
         {"recent_effective_sample_count", h["recent_effective_sample_count"]},
         {"long_term_effective_sample_count", h["long_term_effective_sample_count"]},
         {"total_effective_sample_count", h["total_effective_sample_count"]},
         {"recent_session_count", h["recent_session_count"]},
         {"long_term_session_count", h["long_term_session_count"]},
         {"reason_codes",
          {"usable_recent_samples", "usable_long_term_samples",
           "estimate_above_typical_pattern_timing", "appeared_in_multiple_historical_sessions",
           "appeared_in_multiple_historical_sessions"}}});
  }
  return {{"model_version", "pattern_candidates_v1"}, {"source", "pattern_history_v1"},
          {"candidate_count", candidates.size()},     {"candidate_limit", 5},
          {"typical_pattern_estimate", 0.1874},       {"candidates", candidates}};
}

// Only the quality, the counts and the rounded wpm come from the typed session. Quality is "watch"
// if any error occurred. The typed length equals the target length because every mistake was
// corrected.
inline Json session_quality(const Typed& t, const std::string& target, double wpm) {
  return {{"quality", t.errors.empty() ? "good" : "watch"},
          {"meaningful_data_available", true},
          {"primary_adaptation_usable", true},
          {"completion_type", "exact_match"},
          {"possible_idle_pause", false},
          {"idle_seconds_detected", 0},
          {"longest_gap_seconds", 0.37},
          {"estimated_wpm", round_half_even(wpm, 1)},
          {"target_length", target.size()},
          {"typed_length", target.size()},
          {"keystroke_count", t.keystrokes.size()},
          {"digraph_count", t.digraphs.size()},
          {"error_event_count", t.errors.size()},
          {"unresolved_error_count", 0},
          {"first_event_missing_press_time", false},
          {"usable_for",
           {{"tester_time_credit", true},
            {"speed_trend", true},
            {"adaptive_timing", true},
            {"adaptive_error_patterns", true},
            {"completion_outcome", true},
            {"adaptive_lesson_choice", true}}},
          {"filters_needed", Json::array()},
          {"quality_notes", {"Completed with an exact match."}}};
}

// top lists the candidate ids in order. first is the first id, or null when there are no
// candidates, and serves as both the fallback and the final target.
inline Json decision_receipt(double at, const std::string& done, const std::string& next,
                             const Json& candidates) {
  Json top = Json::array();
  for (const Json& c : candidates["candidates"]) top.push_back(c["pattern_id"]);
  const Json first = candidates["candidates"].empty() ? Json(nullptr) : top[0];
  return {{"model_version", "lesson_decision_v1"},
          {"target_coverage_gate_version", "target_coverage_gate_v1"},
          {"created_at", at},
          {"created_readable", "2025-03-01 14:05:09"},
          {"source_completed_lesson_text", done},
          {"next_lesson_text", next},
          {"lesson_mode", "pattern_focus"},
          {"mode_scores",
           {{"movement_focus", 1.25}, {"pattern_focus", 2.4167}, {"flow_focus", 0.8333}}},
          {"difficulty", "medium"},
          {"punctuation_mode", "period_only"},
          {"fallback_target", first},
          {"final_target", first},
          {"candidate_targeting_used", false},
          {"candidate_targeting_agreed_with_fallback", true},
          {"chosen_lesson_contains_target", true},
          {"candidate_model_version", "pattern_candidates_v1"},
          {"candidate_count", candidates["candidate_count"]},
          {"top_candidate_patterns", top},
          {"selected_candidate_summary", nullptr},
          {"session_quality_used_for_decision", "good"},
          {"primary_adaptation_usable", true}};
}

}  // namespace detail

// A complete record of one typed sentence by `user`, finished at `timestamp`.
inline RecordParts realistic_session_record(Random& r, const std::string& user, double timestamp) {
  using namespace detail;
  // target and next are drawn independently, so they can be the same sentence. Typing is placed to
  // start 20 s before timestamp.
  const auto& all = sentences();
  const std::string& target = all[r.index(all.size())];
  const std::string& next = all[r.index(all.size())];
  const Typed t = type_sentence(r, target, timestamp - 20.0);
  // The first keystroke always has a numeric press, whether it is the correct key or a wrong one,
  // since a backspace is never first. The target is never empty, so index 0 exists.
  const double duration = t.end - t.keystrokes[0]["press_time"].get<double>();
  // Counts five keystrokes as a word, including wrong keys and backspaces. For example, 50
  // keystrokes over 15 s give 10 words / 0.25 min = 40 wpm.
  const double wpm = (static_cast<double>(t.keystrokes.size()) / 5.0) / (duration / 60.0);
  const Json summary = pattern_summary(t.digraphs);
  const Json history = pattern_history(r, summary);
  const Json candidates = pattern_candidates(history);
  const bool clean = true;
  // No errors gives low, one or two give medium, three or more give high.
  const std::string pressure = t.errors.empty() ? "low" : t.errors.size() < 3 ? "medium" : "high";
  RecordParts p;
  // Serializes each value at once, and the order of these add calls fixes the field order of
  // line().
  auto add = [&](const char* key, const Json& value) { p.fields.emplace_back(key, dumps(value)); };
  add("timestamp", timestamp);
  add("user", user);
  add("target_text", target);
  add("final_typed_text", target);
  add("completed_clean", clean);
  add("error_summary", t.errors.empty()
                           ? "No errors."
                           : "Errors: " + std::to_string(t.errors.size()) + " corrected.");
  add("error_pressure", pressure);
  add("error_events", t.errors);
  add("session_duration", duration);
  add("session_quality", session_quality(t, target, wpm));
  // The receipt is stamped one second before the typing starts.
  add("lesson_decision_receipt", decision_receipt(timestamp - 21.0, target, next, candidates));
  add("pattern_summary", summary);
  add("pattern_history", history);
  add("pattern_candidates", candidates);
  add("keystrokes", t.keystrokes);
  add("digraphs", t.digraphs);
  add("session_signals", {{"lesson_mode", "pattern_focus"},
                          {"weak_digraphs", {"th", "ow", "qu"}},
                          {"movement_count", 1},
                          {"space_slowdown", false},
                          {"punctuation_slowdown", false}});
  return p;
}

}  // namespace ks::testing
