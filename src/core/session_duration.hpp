#pragma once
// How long a sentence took, from its keystroke log: used for words per minute, the
// session record and the session quality judgement.
#include "support/event_log.hpp"
#include "support/json.hpp"

namespace ks {

// Latest release time minus earliest press time, in seconds (a float). When the log
// lacks either time, or the span is negative, the result is the integer 0 and a debug
// event ("session_duration_missing_timing" / "session_duration_negative") says why.
Json calculate_current_session_duration(const Json& keystroke_log, EventLog& events);

}  // namespace ks
