#pragma once
// The developers' review of saved feedback: an overview of the current profile's data
// and a preview of its newest feedback events, both plain texts.
#include <string>
#include <vector>

#include "support/json.hpp"

namespace ks {

inline constexpr std::size_t FEEDBACK_PREVIEW_LIMIT = 8;

// Five lines: the profile, its sessions and feedback events, all events saved, and its
// baseline speed. `profile_summary` is get_current_profile_summary's map.
std::string format_feedback_review_overview(const Json& profile_summary,
                                            const std::vector<Json>& events,
                                            const std::string& current_user);

// The profile's newest events (at most FEEDBACK_PREVIEW_LIMIT), oldest of them first,
// four lines each; a fixed sentence when it has none.
std::string format_feedback_review_preview(const std::vector<Json>& events,
                                           const std::string& current_user);

}  // namespace ks
