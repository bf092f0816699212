#pragma once
// The profile's newest sessions' signals, which tilt the choice of the next lesson
// mode, read from the end of the session file and kept by the store.
#include <stop_token>
#include <string>
#include <vector>

#include "core/recent_sessions.hpp"

namespace ks {

class SessionStore;
class SessionReading;

// The profile's newest sessions, newest first, and how many lines that do not parse
// a reading from the end passes over before it has them (the whole file's when the
// profile has fewer sessions than asked for).
struct RecentSessions {
  std::vector<RecentSessionSignals> newest;
  long long unparsable_passed = 0;
};

// FileError when the file exists but cannot be read.
RecentSessions read_recent_sessions(SessionStore& store, const std::string& user,
                                    int limit = RECENT_SESSION_LIMIT, std::stop_token stop = {});
// The same reading (limit positive), to be read together with others
// (SessionStore::read_together).
SessionReading recent_sessions_reading(const std::string& user, int limit = RECENT_SESSION_LIMIT);

}  // namespace ks
