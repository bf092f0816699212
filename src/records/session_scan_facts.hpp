#pragma once
// The few fields of a session record that the performance summary reads, kept
// small so a whole session file's worth can be held and re-used between calls.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/json.hpp"

namespace ks {

enum class RecordedPressure : std::uint8_t { other, low, medium, high };

// `session_duration` keeps its JSON kind: integer durations sum to an integer.
// Absent or non-numeric durations count as the integer 0.
struct SessionDuration {
  bool is_float = false;
  std::int64_t integer = 0;
  double real = 0.0;
  double value() const { return is_float ? real : static_cast<double>(integer); }
};

struct SessionFigures {
  SessionDuration duration;
  std::size_t keystroke_count = 0;    // entries of `keystrokes` when it is a list
  std::size_t error_event_count = 0;  // entries of `error_events` when it is a list
  bool completed_clean = false;       // `completed_clean` is JSON true
  RecordedPressure error_pressure = RecordedPressure::other;  // exactly "low", "medium" or "high"
};

struct SessionFacts {
  std::optional<std::string> user;  // as record_user() reads it
  SessionFigures figures;
};

SessionDuration session_duration_from_json(const Json& value);
RecordedPressure error_pressure_from_text(std::string_view text);
SessionFacts session_facts_from_record(const Json& record);

}  // namespace ks
