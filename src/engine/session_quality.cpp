/*
 * Judges how far one sentence's logs can be used and produces the session quality object.
 * analyze_current_session_quality first sets each use flag from which data exists. The completion
 * check, the missing-data check, the pace check and the unresolved-error check then only clear
 * flags and add notes or filters; none sets a flag back to true. The quality label and the
 * meaningful flag are derived from the final flags and findings.
 */
#include "engine/session_quality.hpp"

#include <string>
#include <vector>

#include "support/json_fields.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

// Each flag says whether this sentence may feed one downstream use.
struct Uses {
  bool tester_time_credit = false;
  bool speed_trend = false;
  bool adaptive_timing = false;
  bool adaptive_error_patterns = false;
  bool completion_outcome = false;
  bool adaptive_lesson_choice = false;
};

// Findings gathered across the checks. The Json measurements start at the integer 0, so a
// measurement that is never taken is reported as 0 rather than null.
struct Judgement {
  Uses uses;
  std::vector<std::string> notes;
  std::vector<std::string> filters;
  std::string completion_type;
  bool idle_pause = false;
  Json idle_seconds = 0;
  Json longest_gap = 0;
  Json estimated_wpm = 0;
  std::size_t unresolved = 0;
  bool first_missing_press = false;
};

// A value that is not an array counts as empty, so a missing log reads as zero entries.
std::size_t count_of(const Json& list) { return list.is_array() ? list.size() : 0; }

// Largest numeric flight time, starting from 0; nullopt when none is positive.
std::optional<double> longest_flight(const Json& keystroke_log) {
  // Because the comparison starts from 0, flights of -1, 0 and 0.4 give 0.4, while a log with only
  // zero flights gives nullopt.
  std::optional<double> longest;
  if (!keystroke_log.is_array()) return longest;
  for (const Json& entry : keystroke_log) {
    auto flight = number_at(entry, "flight_time");
    if (flight && *flight > longest.value_or(0)) longest = *flight;
  }
  return longest;
}

std::size_t count_ended_unresolved(const Json& events) {
  std::size_t n = 0;
  if (events.is_array())
    for (const Json& event : events)
      if (is_true_at(event, "ended_session_unresolved")) ++n;
  return n;
}

// Returns true only when the first entry is an object without a numeric press_time; an empty log
// or a first entry that is not an object gives false.
bool first_event_missing_press_time(const Json& keystroke_log) {
  if (!keystroke_log.is_array() || keystroke_log.empty()) return false;
  const Json& first = keystroke_log.front();
  return first.is_object() && !number_at(first, "press_time");
}

// Each missing piece clears the uses that depend on it independently, so several can clear the
// same flag. The notes are appended in this fixed order.
void judge_missing_data(Judgement& j, bool has_target, bool has_typed, bool valid_duration,
                        bool has_keystrokes, bool has_digraphs) {
  Uses& u = j.uses;
  if (!has_target) {
    j.notes.push_back("Target text was empty.");
    u.completion_outcome = u.adaptive_lesson_choice = false;
  }
  if (!has_typed) {
    j.notes.push_back("No final typed text was recorded.");
    u.speed_trend = u.completion_outcome = u.adaptive_lesson_choice = false;
  }
  if (!valid_duration) {
    j.notes.push_back("Session duration was missing or invalid.");
    u.tester_time_credit = u.speed_trend = false;
  }
  if (!has_keystrokes) {
    j.notes.push_back("No keystrokes were recorded.");
    u.adaptive_timing = u.adaptive_error_patterns = u.adaptive_lesson_choice = false;
  }
  if (!has_digraphs) {
    j.notes.push_back("No digraph timing data was recorded.");
    u.adaptive_timing = false;
  }
}

void judge_pace(Judgement& j, const Json& keystroke_log, std::size_t typed_length,
                double duration) {
  Uses& u = j.uses;
  if (auto longest = longest_flight(keystroke_log)) {
    j.longest_gap = round_half_even(*longest, 2);
    // The check uses the unrounded value, so a flight of 9.996 reports a gap of 10.0 without
    // marking an idle pause.
    if (*longest >= 10) {
      j.idle_pause = true;
      j.idle_seconds = j.longest_gap;
      j.notes.push_back("Long pause detected during the session.");
      j.filters.push_back("Ignore or downweight timing gaps over 10 seconds.");
      u.speed_trend = u.adaptive_lesson_choice = false;
    }
  }
  // Without a positive duration no WPM is computed, and estimated_wpm stays 0.
  if (duration <= 0) return;
  // A word counts as five characters: 50 characters over 30 seconds give 10 / 0.5 = 20 WPM.
  const double wpm = (static_cast<double>(typed_length) / 5.0) / (duration / 60.0);
  j.estimated_wpm = round_half_even(wpm, 1);
  if (wpm > 200) {
    j.notes.push_back("Estimated WPM was unusually high.");
    u.speed_trend = u.adaptive_lesson_choice = false;
  } else if (wpm < 5 && typed_length >= 10) {
    j.notes.push_back("Estimated WPM was unusually low for a completed typing attempt.");
    u.speed_trend = u.adaptive_lesson_choice = false;
  }
}

// Checked in order: no meaningful data gives poor; an idle pause, or any completion other than an
// exact match, gives review even without other notes; any remaining note gives watch.
std::string quality_label(const Judgement& j, bool meaningful) {
  if (!meaningful) return "poor";
  if (j.idle_pause || j.completion_type != "exact_match") return "review";
  if (!j.notes.empty()) return "watch";
  return "good";
}

Json uses_json(const Uses& u) {
  return {{"tester_time_credit", u.tester_time_credit},
          {"speed_trend", u.speed_trend},
          {"adaptive_timing", u.adaptive_timing},
          {"adaptive_error_patterns", u.adaptive_error_patterns},
          {"completion_outcome", u.completion_outcome},
          {"adaptive_lesson_choice", u.adaptive_lesson_choice}};
}

}  // namespace

Json analyze_current_session_quality(const AttemptLogs& logs, std::string_view final_typed_text,
                                     bool completed_clean, const Json& session_duration,
                                     std::string_view error_pressure) {
  const std::size_t target_length = text_length(logs.target_text);
  const std::size_t typed_length = text_length(final_typed_text);
  const std::size_t keystrokes = count_of(logs.keystroke_log);
  const std::size_t digraphs = count_of(logs.digraph_log);
  const std::size_t error_count = count_of(logs.error_events);
  // A missing or non-numeric duration reads as 0, which every later check treats as invalid.
  const double duration = is_finite_number(session_duration) ? session_duration.get<double>() : 0;
  const bool has_target = target_length > 0, has_typed = typed_length > 0;
  const bool valid_duration = duration > 0;
  const bool has_keystrokes = keystrokes > 0, has_digraphs = digraphs > 0;

  Judgement j;
  Uses& u = j.uses;
  u.tester_time_credit = valid_duration && (has_typed || has_keystrokes);
  u.speed_trend = valid_duration && typed_length >= 10;
  u.adaptive_timing = has_keystrokes && has_digraphs;
  u.adaptive_error_patterns = has_keystrokes || error_count > 0;
  u.completion_outcome = has_target && has_typed;
  u.adaptive_lesson_choice = completed_clean && valid_duration && has_keystrokes;

  if (completed_clean) {
    j.completion_type = "exact_match";
  } else if (has_target && typed_length >= target_length) {
    j.completion_type = "length_reached_but_not_exact";
    j.notes.push_back("Typed text reached target length but did not exactly match.");
    u.adaptive_lesson_choice = false;
  } else {
    j.completion_type = "incomplete";
    j.notes.push_back("Session ended before typed text reached target length.");
    u.adaptive_lesson_choice = false;
  }
  judge_missing_data(j, has_target, has_typed, valid_duration, has_keystrokes, has_digraphs);
  judge_pace(j, logs.keystroke_log, typed_length, duration);

  j.unresolved = count_ended_unresolved(logs.error_events);
  if (j.unresolved > 0) {
    j.notes.push_back(std::to_string(j.unresolved) +
                      " unresolved error event(s) remained at session end.");
    // A clean completion keeps lesson choice despite unresolved events, although the note is still
    // added.
    if (!completed_clean) u.adaptive_lesson_choice = false;
  }
  if (error_pressure == "high") j.notes.push_back("Session had high error pressure.");
  if (first_event_missing_press_time(logs.keystroke_log)) {
    j.first_missing_press = true;
    j.notes.push_back("First recorded event did not have a normal press time.");
    j.filters.push_back("Ignore the first event for press-time based analysis.");
  }
  // Speed trend and lesson choice are left out here; any one of the other four uses makes the
  // session meaningful.
  const bool meaningful = u.tester_time_credit || u.adaptive_timing || u.adaptive_error_patterns ||
                          u.completion_outcome;

  return {{"quality", quality_label(j, meaningful)},
          {"meaningful_data_available", meaningful},
          {"primary_adaptation_usable", u.adaptive_lesson_choice},
          {"completion_type", j.completion_type},
          {"possible_idle_pause", j.idle_pause},
          {"idle_seconds_detected", j.idle_seconds},
          {"longest_gap_seconds", j.longest_gap},
          {"estimated_wpm", j.estimated_wpm},
          {"target_length", target_length},
          {"typed_length", typed_length},
          {"keystroke_count", keystrokes},
          {"digraph_count", digraphs},
          {"error_event_count", error_count},
          {"unresolved_error_count", j.unresolved},
          {"first_event_missing_press_time", j.first_missing_press},
          {"usable_for", uses_json(u)},
          {"filters_needed", j.filters},
          {"quality_notes", j.notes}};
}

}  // namespace ks
