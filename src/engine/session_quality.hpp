#pragma once
// The session quality object: whether a completed sentence is trustworthy data, and
// for which later uses (time credit, speed trends, adaptive timing and choice).
#include <string_view>

#include "support/json.hpp"

namespace ks {

// The capture logs of one sentence, as the session record stores them.
struct AttemptLogs {
  const Json& keystroke_log;
  const Json& digraph_log;
  const Json& error_events;
  std::string_view target_text;
};

// session_duration is the result of calculate_current_session_duration (a number);
// error_pressure that of get_error_pressure.
Json analyze_current_session_quality(const AttemptLogs& logs, std::string_view final_typed_text,
                                     bool completed_clean, const Json& session_duration,
                                     std::string_view error_pressure);

}  // namespace ks
