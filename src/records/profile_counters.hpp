#pragma once
// The per-profile counters in the profile stats records (settings key "profile_stats").
// Each call creates the profile's record when it has none; a missing counter counts as 0.
// The caller saves the settings afterwards.
#include <string>

#include "support/json.hpp"

namespace ks {

// The stats record of the profile, created empty when missing (or not an object).
Json& stats_record_for(Json& profile_stats, const std::string& user);

void record_key_press(Json& profile_stats, const std::string& user);
void record_backspace(Json& profile_stats, const std::string& user);
void record_completed_characters(Json& profile_stats, const std::string& user, long long count);
void record_quick_feedback(Json& profile_stats, const std::string& user,
                           const std::string& feedback_type);

}  // namespace ks
