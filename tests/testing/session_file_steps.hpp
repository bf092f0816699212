#pragma once
// A session file taken through the changes it can see: damaged lines, appends, a
// record torn while written and then finished, an atomic replace, truncation, a
// rewrite in place, removal. Readers that keep what they read between calls are
// checked after every step against a plain full read.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/files.hpp"
#include "support/random.hpp"
#include "testing/awkward_lines.hpp"
#include "testing/session_records.hpp"

namespace ks::testing {

// The profiles of the steps' records, and one that has none.
inline const std::vector<std::string>& step_profiles() {
  static const std::vector<std::string> p = {"Ana", "Guest", "J\xc3\xbcrgen", "7", "Nobody"};
  return p;
}

// Lines that matter to the history and recent-session readers in particular.
inline std::vector<std::string> awkward_summary_lines() {
  return {
      R"({"user": "Ana", "pattern_summary": {"model_version": "pattern_summary_v1", "patterns": {}}})",
      R"({"user": "Ana", "timestamp": 5, "pattern_summary": {"model_version": "pattern_summary_v1", "session_quality": "watch", "patterns": {"th": {"median_flight_time": 0.2, "effective_sample_count": 2}}}, "session_signals": {"movement_count": 2.5, "space_slowdown": true}})",
      R"({"pattern_summary": {"model_version": "pattern_summary_v1", "patterns": {"ab": 1}}, "session_signals": {"punctuation_slowdown": true}})",
      R"({"user": "Guest", "pattern_summary": 1, "user": "Ana", "pattern_summary": {"model_version": "pattern_summary_v1", "patterns": {"qu": {}}}, "session_signals": {"movement_count": 3}})",
      R"({"user": "Ana", "pattern_summary": {"model_version": "pattern_summary_v0", "patterns": {"th": {}}}})",
      R"({"user": "Ana", "session_signals": "none"})",
      R"({"user": "Ana", "session_signals": {"movement_count": true, "punctuation_slowdown": 1}})",
      "{\"user\": \"J\xc3\xbcrgen\", \"timestamp\": 9, \"pattern_summary\": {\"model_version\": "
      "\"pattern_summary_v1\", \"patterns\": {\"\xc3\xa9t\": {}}}, \"session_signals\": "
      "{\"space_slowdown\": true}}",
      R"({"user": "Ana", "session_signals": {"movement_count": 2}, "timestamp": 1e400})",
  };
}

// A realistic record made smaller (no history, candidates or receipt, and mostly no
// logs) with random session signals. Some records of "J\u00fcrgen" carry the name in
// raw UTF-8 and some of Guest's have no "user" at all.
inline std::string step_record(Random& r, const std::string& user, double timestamp) {
  RecordParts parts = realistic_session_record(r, user, timestamp);
  // A small history, drawn from the time alone so the random sequence stays the same.
  const double step = std::fmod(timestamp / 30.0, 5.0);
  parts.set("pattern_history",
            step < 1.0 ? Json::object()
                       : Json{{"patterns",
                               {{"th",
                                 {{"pattern_type", "digraph"},
                                  {"recent_estimate", 0.1 + step / 100.0},
                                  {"history_confidence", "low"},
                                  {"total_effective_sample_count", step}}},
                                {"ing", {{"current_session_estimate", step / 10.0}}}}}});
  parts.set("pattern_candidates", Json::object());
  parts.set("lesson_decision_receipt", nullptr);
  if (r.roll() < 0.8) {
    parts.set("keystrokes", Json::array());
    parts.set("digraphs", Json::array());
  }
  parts.set("session_signals", {{"lesson_mode", "pattern_focus"},
                                {"weak_digraphs", {"th"}},
                                {"movement_count", r.integer(0, 3)},
                                {"space_slowdown", r.roll() < 0.3},
                                {"punctuation_slowdown", r.roll() < 0.3}});
  if (user == "Guest" && r.roll() < 0.5)
    std::erase_if(parts.fields, [](const auto& f) { return f.first == "user"; });
  std::string line = parts.line();
  if (user == "J\xc3\xbcrgen" && r.roll() < 0.5) {
    const std::string escaped = "J\\u00fcrgen";
    line.replace(line.find(escaped), escaped.size(), user);
  }
  return line;
}

// Records of the step profiles (Ana's most) with odd lines among them.
inline std::vector<std::string> step_lines(Random& r, int records, double first_time) {
  static const std::vector<std::string> weighted = {"Ana",   "Ana",           "Ana", "Guest",
                                                    "Guest", "J\xc3\xbcrgen", "7"};
  const auto odd = awkward_lines();
  const auto summary_odd = awkward_summary_lines();
  std::vector<std::string> lines;
  for (int i = 0; i < records; ++i) {
    lines.push_back(step_record(r, weighted[r.index(weighted.size())], first_time + i * 30));
    if (r.roll() < 0.25) lines.push_back(odd[r.index(odd.size())]);
    if (r.roll() < 0.15) lines.push_back(summary_odd[r.index(summary_odd.size())]);
  }
  return lines;
}

inline std::string joined(const std::vector<std::string>& lines, bool final_break) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text += lines[i];
    if (i + 1 < lines.size() || final_break) text += "\n";
  }
  return text;
}

inline void append_raw(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::app) << bytes;
}

// Runs the steps on `file`, calling check with each step's name after it.
inline void run_session_file_steps(const std::filesystem::path& file,
                                   const std::function<void(const std::string& step)>& check) {
  SeededRandom r(20240611);
  double t = 1.7e9;
  auto next_record = [&](const std::string& user) { return step_record(r, user, t += 30); };

  auto lines = step_lines(r, 140, t);
  t += 140 * 30;
  const std::string torn = next_record("Ana");
  lines.push_back(torn.substr(0, torn.size() / 2));
  std::ofstream(file, std::ios::binary | std::ios::trunc) << joined(lines, false);
  check("a mixed file ending in a torn line");

  for (const char* user : {"Ana", "Guest", "Ana", "7", "J\xc3\xbcrgen", "Ana"})
    append_line(file, next_record(user));
  check("records appended, the first repairing the torn line");

  for (const char* odd : {"garbage", "[1]", "", "{\"user\": \"Ana\"", "  ", "\"Ana\""})
    append_line(file, odd);
  check("odd lines appended");

  const std::string half = next_record("Ana");
  append_raw(file, half.substr(0, half.size() / 3));
  check("a record torn while it is written");
  append_raw(file, half.substr(half.size() / 3) + "\n");
  check("the torn record finished");

  for (int i = 0; i < 60; ++i) append_line(file, next_record(i % 7 == 3 ? "Guest" : "Ana"));
  check("many records of one profile appended");

  replace_file_atomically(file, joined(step_lines(r, 40, t += 1000), true));
  check("the file replaced atomically");

  std::filesystem::resize_file(file, std::filesystem::file_size(file) * 2 / 3);
  check("the file truncated in the middle of a line");

  for (const char* user : {"Ana", "Guest", "Nobody"}) append_line(file, next_record(user));
  check("records appended after the truncation");

  std::ofstream(file, std::ios::binary | std::ios::trunc)
      << joined(step_lines(r, 90, t += 1000), true);
  check("the file rewritten in place, longer");

  std::filesystem::remove(file);
  check("the file removed");

  append_line(file, next_record("Ana"));
  check("the file made again by an append");
}

}  // namespace ks::testing
