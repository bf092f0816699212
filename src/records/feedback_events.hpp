#pragma once
// Feedback events: how a lesson felt (quick feedback) or a general note or bug
// report, one JSON line each in `feedback_log.json`, kept until a submission.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/clock.hpp"
#include "support/json.hpp"

namespace ks {

// What an event records besides the tester's choice, taken from the app.
struct FeedbackContext {
  std::filesystem::path data_folder;
  std::string current_user;
  Clock& clock;
  std::string target_text;  // the lesson sentence on screen; stored with lesson feedback only
  std::string lesson_type;  // the lesson-type label's text; stored with lesson feedback only
  std::ostream& console;    // where a failed save is reported
};

std::filesystem::path feedback_log_file(const std::filesystem::path& data_folder);

// Appends one event. A failed append is printed to the console, and its reason
// returned for the screen to show; nullopt when the event was saved.
std::optional<std::string> save_feedback_event(const FeedbackContext& context,
                                               const std::string& feedback_type,
                                               const std::string& message = "",
                                               const std::string& source = "lesson_feedback");

// Every event in file order; empty when the file is missing or unreadable (the
// latter with a console line).
std::vector<Json> load_feedback_events(const std::filesystem::path& data_folder,
                                       std::ostream& console);

// Events whose `user` (Guest when absent) is the current profile.
std::size_t count_feedback_events_for_current_user(const std::filesystem::path& data_folder,
                                                   const std::string& current_user,
                                                   std::ostream& console);

// "too_hard" -> "Too Hard", "bug_report" -> "Bug Report".
std::string readable_feedback_type(const std::string& feedback_type);

}  // namespace ks
