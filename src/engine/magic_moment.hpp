#pragma once
// The magic moment: now and then, tell the typist that a recurring pause has been
// noticed. Spaced by saved sessions per profile and gated by a rarity roll.
#include <optional>
#include <string>
#include <vector>

#include "support/event_log.hpp"
#include "support/json.hpp"
#include "support/random.hpp"

namespace ks {

inline constexpr std::size_t RECENT_MAGIC_LIMIT = 5;
inline constexpr double MAGIC_MOMENT_SPACING = 10;
inline constexpr double MAGIC_MOMENT_CHANCE = 0.25;

struct MagicMomentInputs {
  const Json& candidates;         // the fresh pattern candidates object
  long long saved_session_count;  // the profile's saved records, this sentence not yet saved
  const Json& profile_stats;      // the profile's stats record (null or {} when absent)
  double now;                     // seconds since the epoch
};

struct MagicMoment {
  std::optional<std::string> line;  // the coaching line, when one is shown
  // When shown: last_magic_moment_session_count, _pattern and _time, in this order, to be
  // written into the profile's stats record (created when absent) and saved.
  Json stats_update = Json::object();
};

// Also appends the pattern to recent_magic_digraphs and logs "magic_moment_shown" when shown.
MagicMoment find_candidate_magic_moment(const MagicMomentInputs& inputs,
                                        std::vector<std::string>& recent_magic_digraphs,
                                        Random& random, EventLog& log);

// Writes the update's fields into a stats record, keeping the order of keys already there.
void apply_stats_update(Json& profile_stats, const Json& stats_update);

}  // namespace ks
