#pragma once
// How the profile's newest saved sessions went: counts of movement trouble and of
// slow spaces and punctuation, which tilt the choice of the next lesson mode.
#include <span>

#include "support/json.hpp"

namespace ks {

inline constexpr int RECENT_SESSION_LIMIT = 5;

// The signals of one saved session that the analysis counts.
struct RecentSessionSignals {
  bool movement = false, space_slow = false, punctuation_slow = false;
  bool operator==(const RecentSessionSignals&) const = default;
};

// The signals of a session record (its "session_signals" member; absent reads as none).
RecentSessionSignals recent_session_signals(const Json& record);

// An object with total_sessions, movement_sessions, space_slow_sessions and
// punctuation_slow_sessions over the given sessions, or null when there are none.
Json analyze_recent_sessions(std::span<const RecentSessionSignals> newest);

}  // namespace ks
