/*
 * Builds and formats a profile's performance summary from the session table. The SessionStore
 * variants read the table, select the rows whose user matches the profile as find_user resolves
 * it, and add their figures in table order to a PerformanceTally. The path variants only open a
 * SessionStore on a file first. The console variant passes or_when_unreadable a fallback that
 * returns the summary of an empty tally. format_performance_summary turns the finished map into
 * the text block.
 */
#include "records/summary_performance.hpp"

#include <ostream>

#include "records/profiles.hpp"
#include "records/session_scan_table.hpp"
#include "records/session_store.hpp"
#include "records/summary_tally.hpp"
#include "records/unreadable_sessions.hpp"
#include "support/files.hpp"
#include "support/numbers.hpp"
#include "support/pytext.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

// The number of tested minutes at which the eligibility line switches to Eligible.
constexpr double kGiftCardMinutes = 10.0;

// For example, 7.46 minutes leaves 2.54, which rounds to "2.5 more minutes needed".
std::string eligibility_line(double minutes) {
  if (minutes >= kGiftCardMinutes) return "Gift Card Eligibility: Eligible";
  return "Gift Card Eligibility: Not yet eligible (" +
         format_float(round_half_even(kGiftCardMinutes - minutes, 1)) + " more minutes needed)";
}

// Uses at(), which throws on a missing key, so the map must come from PerformanceTally::summary
// with all of its keys.
std::string line(const char* label, const Json& summary, const char* key) {
  return std::string(label) + py_str(summary.at(key));
}

}  // namespace

// Returns 0.0 for a non-map. Otherwise it uses the same figures and the same formula as the tally,
// so the result agrees with the summary's WPM values.
double calculate_wpm_from_saved_session(const Json& session) {
  if (!session.is_object()) return 0.0;
  return session_wpm(session_facts_from_record(session).figures);
}

Json get_performance_summary_from_file(const std::filesystem::path& sessions_file,
                                       const std::string& profile_name) {
  SessionStore sessions(sessions_file);
  return get_performance_summary(sessions, profile_name);
}

Json get_performance_summary(SessionStore& sessions, const std::string& profile_name) {
  const auto table = read_session_table(sessions);
  PerformanceTally tally;
  // When the profile is not found, no rows are added, and the result is a zero summary that still
  // carries the requested name. Rows are matched against the resolved user, not against
  // profile_name.
  if (const auto user = table->find_user(profile_name)) {
    for (const SessionRow& row : table->rows)
      if (row.user == *user) tally.add(row.figures);
  }
  return tally.summary(profile_name);
}

Json get_performance_summary_for_profile(SessionStore& sessions, const std::string& profile_name,
                                         std::ostream& console) {
  return or_when_unreadable(
      sessions.file(), console, [&] { return get_performance_summary(sessions, profile_name); },
      [&] { return PerformanceTally().summary(profile_name); });
}

Json get_performance_summary_for_profile(const std::filesystem::path& data_folder,
                                         const std::string& profile_name, std::ostream& console) {
  SessionStore sessions(sessions_file_path(data_folder));
  return get_performance_summary_for_profile(sessions, profile_name, console);
}

std::string format_performance_summary(const Json& s) {
  // total_testing_minutes must be a number here, or get<double> throws.
  const double minutes = s.at("total_testing_minutes").get<double>();
  const std::vector<std::string> lines = {
      "TESTING PERFORMANCE SUMMARY",
      std::string(27, '-'),
      "Profile: " + py_str(s.at("profile_name")),
      "Completed Testing Time: " + format_float(round_half_even(minutes, 1)) + " minutes",
      line("Practice Sessions: ", s, "session_count"),
      eligibility_line(minutes),
      "",
      "WPM SUMMARY",
      std::string(11, '-'),
      line("First Session WPM: ", s, "first_wpm"),
      line("Latest Session WPM: ", s, "latest_wpm"),
      line("Average WPM: ", s, "average_wpm"),
      line("Best WPM: ", s, "best_wpm"),
      line("Change from First to Latest: ", s, "wpm_change"),
      "",
      "ERROR SUMMARY",
      std::string(13, '-'),
      line("Total Error Events: ", s, "total_error_events"),
      line("Average Errors Per Session: ", s, "average_errors_per_session"),
      line("Cleanly Completed Sessions: ", s, "completed_clean_count"),
      line("Low Pressure Sessions: ", s, "low_pressure_sessions"),
      line("Medium Pressure Sessions: ", s, "medium_pressure_sessions"),
      line("High Pressure Sessions: ", s, "high_pressure_sessions"),
  };
  return join(lines, "\n");
}

std::size_t count_sessions_for_profile_in_file(const std::filesystem::path& sessions_file,
                                               const std::string& profile_name,
                                               std::ostream& console) {
  SessionStore sessions(sessions_file);
  return static_cast<std::size_t>(count_sessions_for_profile(sessions, profile_name, console));
}

}  // namespace ks
