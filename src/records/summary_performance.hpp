#pragma once
// A profile's testing figures from the session file: time tested (which decides
// gift-card eligibility), words per minute over time, errors and pressure levels.
#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>

#include "core/session_record.hpp"
#include "support/json.hpp"

namespace ks {

class SessionStore;

// The data-folder functions treat an unreadable session file like a missing one
// and print a console line; the explicit-file functions throw FileError instead.

// Keystroke entries / 5 per minute of `session_duration`; 0.0 when there are no
// keystrokes or the duration is not above 0.
double calculate_wpm_from_saved_session(const Json& session);

// The performance summary map, keys in file-format order.
Json get_performance_summary_for_profile(const std::filesystem::path& data_folder,
                                         const std::string& profile_name, std::ostream& console);
// The same through the app's session store, which keeps the file's table between calls.
Json get_performance_summary_for_profile(SessionStore& sessions, const std::string& profile_name,
                                         std::ostream& console);

// The same over an explicit session file (read once) and through a session store (which
// keeps the file's table between calls).
Json get_performance_summary_from_file(const std::filesystem::path& sessions_file,
                                       const std::string& profile_name);
Json get_performance_summary(SessionStore& sessions, const std::string& profile_name);
// The "TESTING PERFORMANCE SUMMARY" text block of a summary map built by the functions above.
std::string format_performance_summary(const Json& summary);

// Records of the profile in a session file (a record without `user` is Guest's);
// 0, with a console line, when the file cannot be read.
std::size_t count_sessions_for_profile_in_file(const std::filesystem::path& sessions_file,
                                               const std::string& profile_name,
                                               std::ostream& console);

}  // namespace ks
