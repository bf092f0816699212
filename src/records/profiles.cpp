/*
 * Edits the profile list held in Settings, and counts a profile's saved sessions through the
 * session store.
 */
#include "records/profiles.hpp"

#include <algorithm>
#include <ostream>

#include "records/session_scan_table.hpp"
#include "records/session_store.hpp"
#include "records/unreadable_sessions.hpp"
#include "support/files.hpp"

namespace ks {

bool add_profile(Settings& settings, const std::string& name) {
  auto& list = settings.user_profiles;
  // A name already listed is refused, so this call never adds a duplicate.
  if (std::find(list.begin(), list.end(), name) != list.end()) return false;
  list.push_back(name);
  return true;
}

void remove_profile(Settings& settings, const std::string& name) {
  auto& list = settings.user_profiles;
  if (auto it = std::find(list.begin(), list.end(), name); it != list.end()) list.erase(it);
  // These erasures run even when the name was not in the list, so leftover baseline and stats
  // records are dropped too.
  settings.profile_baselines.erase(name);
  settings.profile_stats.erase(name);
}

long long count_sessions_for_profile(SessionStore& sessions, const std::string& name,
                                     std::ostream& console) {
  // The second lambda supplies the 0 that is used when the session file cannot be read.
  return or_when_unreadable(
      sessions.file(), console,
      [&] { return static_cast<long long>(read_session_count(sessions, name)); },
      [] { return 0LL; });
}

}  // namespace ks
