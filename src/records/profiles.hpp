#pragma once
// The profile list kept in the settings, and counting a profile's saved sessions.
// A profile is its name: names compare exactly and may hold any characters.
#include <filesystem>
#include <ostream>
#include <string>

#include "core/session_record.hpp"
#include "records/session_store.hpp"
#include "records/settings.hpp"

namespace ks {

inline constexpr const char* GUEST_PROFILE = "Guest";

// Appends the name to user_profiles unless it is listed; true when it was added.
bool add_profile(Settings& settings, const std::string& name);

// Removes the name's first list entry and its baseline and stats records, each when
// present. Session, feedback and debug files are not touched.
void remove_profile(Settings& settings, const std::string& name);

// Session records of the profile in the store's file (records without "user" are
// Guest's). Missing file: 0; unreadable file: 0 with a line on `console`. Cheap enough to
// call per sentence: the store keeps the counts and reads only appended records.
long long count_sessions_for_profile(SessionStore& sessions, const std::string& name,
                                     std::ostream& console);

}  // namespace ks
