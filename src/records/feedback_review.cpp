/*
 * Turns saved feedback events and a profile summary into the two texts of the developers' review.
 * Both texts filter events through one helper that keeps only object events belonging to the named
 * user. That helper holds pointers into the caller's vector, so the vector must outlive the
 * filtered list.
 */
#include "records/feedback_review.hpp"

#include "support/json_lines.hpp"
#include "support/pytext.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

// Events without "user" are Guest's, as everywhere else.
std::vector<const Json*> events_of(const std::vector<Json>& events, const std::string& user) {
  std::vector<const Json*> mine;
  for (const Json& event : events)
    if (event.is_object() && record_user(event) == user) mine.push_back(&event);
  return mine;
}

const Json& member(const Json& object, const char* key) {
  // A shared static null stands in for a missing key. Callers can test is_null on the result, and
  // the reference stays valid for the life of the program.
  static const Json none;
  const auto it = object.find(key);
  return it != object.end() ? *it : none;
}

std::string submitted_text(const Json& value) {
  // A boolean prints as True or False, and a missing key counts as False. Any other value is
  // printed as it is.
  if (value.is_boolean()) return py_bool(value.get<bool>());
  return value.is_null() ? "False" : py_str(value);
}

std::string message_text(const Json& value) {
  // Both a missing message and an empty string show the fixed placeholder.
  if (value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty()))
    return "(No note)";
  return py_str(value);
}

}  // namespace

std::string format_feedback_review_overview(const Json& profile_summary,
                                            const std::vector<Json>& events,
                                            const std::string& current_user) {
  const Json& sessions = member(profile_summary, "session_count");
  const Json& baseline = member(profile_summary, "baseline_wpm");
  return join(
      {
          "Current User: " + current_user,
          "Sessions for this user: " + (sessions.is_null() ? "0" : py_str(sessions)),
          "Feedback events for this user: " +
              std::to_string(events_of(events, current_user).size()),
          "Total feedback events saved: " + std::to_string(events.size()),
          baseline.is_null() ? "Baseline WPM: Not completed" : "Baseline WPM: " + py_str(baseline),
      },
      "\n");
}

std::string format_feedback_review_preview(const std::vector<Json>& events,
                                           const std::string& current_user) {
  const std::vector<const Json*> mine = events_of(events, current_user);
  if (mine.empty()) return "No feedback events saved for the current user yet.";
  // Keeps the last FEEDBACK_PREVIEW_LIMIT matches. With 11 matches and a limit of 8, first is 3
  // and matches 3 to 10 are shown in file order; with 5 matches, first is 0.
  const std::size_t first =
      mine.size() > FEEDBACK_PREVIEW_LIMIT ? mine.size() - FEEDBACK_PREVIEW_LIMIT : 0;
  std::string text;
  for (std::size_t i = first; i < mine.size(); ++i) {
    const Json& event = *mine[i];
    const Json& type = member(event, "feedback_type");
    text += "Type: " + (type.is_null() ? std::string("unknown") : py_str(type)) + "\n";
    text += "Submitted: " + submitted_text(member(event, "submitted")) + "\n";
    text += "Message: " + message_text(member(event, "message")) + "\n";
    // A rule of 60 dashes closes each block, including the last one.
    text += std::string(60, '-') + "\n";
  }
  return text;
}

}  // namespace ks
