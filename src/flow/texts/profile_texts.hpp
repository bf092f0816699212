#pragma once
// What the profile screens and My Data show, as text built from the profile summary
// map, the stored baseline records and the performance summary text.
#include <optional>
#include <string>

#include "support/json.hpp"

namespace ks {

// "{name} - {count} session(s) - Baseline: ..." for one entry of the profile list;
// "{name} - Baseline: ..." while the count is not known yet (the history is being read).
std::string profile_list_button_text(const std::string& name,
                                     std::optional<long long> session_count,
                                     const Json& profile_baselines);

// The five overview lines of the profile details screen.
std::string profile_overview_text(const Json& profile_summary);
// The baseline box of the profile details screen for the profile's stored record.
std::string profile_baseline_text(const Json& profile_baselines, const std::string& name);

// Python's str.title(): the first letter of each run of letters upper case, the rest lower.
std::string title_case(const std::string& text);

// A readable dump: keys sorted at every level, on one line when it fits in `width`
// characters, else one entry per line with nested maps indented inside their entry.
std::string pretty_dump(const Json& value, std::size_t width = 80);

// The stored baseline record of a profile, or an empty map.
Json profile_baseline_record(const Json& profile_baselines, const std::string& name);

// The advanced stats box: summary, baseline record and the list of stats to come.
std::string advanced_stats_text(const Json& profile_summary, const Json& baseline_record);

// The My Data box; `performance_text` is the profile's performance summary block.
std::string my_data_profile_text(const Json& profile_summary, long long feedback_count,
                                 const std::string& performance_text);

// The fixed statement of what is and is not recorded.
std::string data_transparency_statement();

}  // namespace ks
