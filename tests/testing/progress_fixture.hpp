#pragma once
// A small session file whose progress figures are worked out by hand: three sessions
// of two profiles and a damaged line. Guest's first record has no "user" and a target
// with a comma and quotes; its second holds values of the wrong types; Ana's record
// comes last, so it is the file's newest but not Guest's.
#include <string>

namespace ks::testing {

inline std::string progress_fixture() {
  return
      // Guest: 5 keystrokes in 3 s -> 20 WPM; one mistake, i typed as o.
      R"({"timestamp": 1700000000.0, "target_text": "Hi, \"yo\"", )"
      R"("final_typed_text": "Hi, \"yo\"", "completed_clean": true, )"
      R"("error_pressure": "low", "error_events": [{"error_type": "wrong_key", )"
      R"("expected_char": "i", "typed_char": "o"}], "session_duration": 3, )"
      R"("session_quality": {"quality": "good"}, )"
      R"("pattern_history": {"patterns": {"aa": {"recent_estimate": 9.0}}}, "keystrokes": [)"
      R"({"event_type": "CHARACTER", "key": "H", "flight_time": null, "dwell_time": 0.1}, )"
      R"({"event_type": "CHARACTER", "key": "i", "flight_time": 0.2, "dwell_time": 0.1}, )"
      R"({"event_type": "CHARACTER", "key": "o", "flight_time": 0.3, "dwell_time": 0.12}, )"
      R"({"event_type": "CORRECTION", "key": "BACKSPACE", "flight_time": null, "dwell_time": null}, )"
      R"({"event_type": "CHARACTER", "key": "i", "flight_time": 0.4, "dwell_time": 0.08}]})"
      "\n"
      R"({"user": "Guest", "timestamp": 17000)"
      "\n"
      // Guest: 5 keystrokes in 1.5 s -> 40 WPM; five error events, three of them usable.
      R"({"timestamp": 1700086400.5, "user": "Guest", "target_text": "iiIo", )"
      R"("final_typed_text": "iiIu", "completed_clean": "yes", "error_pressure": 3, )"
      R"("error_events": ["oops", {"expected_char": "o", "typed_char": "u"}, )"
      R"({"expected_char": 5, "typed_char": "x"}, {"expected_char": "i", "typed_char": "o"}, )"
      R"({"expected_char": "I", "typed_char": "o"}], "session_duration": 1.5, )"
      R"("session_quality": "good", "pattern_history": {"patterns": {)"
      R"("ii": {"pattern_id": "ii", "pattern_type": "digraph", "current_session_estimate": null, )"
      R"("recent_estimate": null, "long_term_estimate": 0.6, "current_vs_recent_trend": "unknown", )"
      R"("history_confidence": "very_low", "total_effective_sample_count": 2}, )"
      R"("io": {"pattern_id": "io", "pattern_type": "digraph", "current_session_estimate": 0.3, )"
      R"("recent_estimate": 0.5, "long_term_estimate": 0.4, )"
      R"("current_vs_recent_trend": "faster_than_recent", "history_confidence": "low", )"
      R"("total_effective_sample_count": 6}, "xx": "broken", "zz": {"recent_estimate": "slow"}}}, )"
      R"("keystrokes": [7, {"key": "i", "flight_time": "fast", "dwell_time": 0.1}, )"
      R"({"key": "o", "flight_time": 0.5, "dwell_time": null}, {"key": "ab", "flight_time": 1.0}, )"
      R"({"event_type": "CORRECTION", "key": "o", "flight_time": 1.0}]})"
      "\n"
      // Ana: nothing of it may reach Guest's figures.
      R"({"timestamp": 1700000100.0, "user": "Ana", "target_text": "ii", )"
      R"("final_typed_text": "ii", "completed_clean": true, "error_events": [)"
      R"({"expected_char": "i", "typed_char": "u"}], "session_duration": 60, )"
      R"("pattern_history": {"patterns": {"qq": {"recent_estimate": 2.0}}}, )"
      R"("keystrokes": [{"key": "i", "flight_time": 9.0, "dwell_time": 9.0}]})"
      "\n";
}

}  // namespace ks::testing
