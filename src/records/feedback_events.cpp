/*
 * Writes feedback events as JSON lines in the data folder's feedback_log.json and reads them back.
 * Each save builds a flat object from the FeedbackContext and the tester's choice and appends it.
 * Loading and counting share one file-order walk that treats an unreadable log as holding no
 * events. readable_feedback_type turns a stored type into the label the screens show.
 */
#include "records/feedback_events.hpp"

#include <functional>
#include <ostream>

#include "records/unreadable_sessions.hpp"
#include "support/files.hpp"
#include "support/json_lines.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

// An unreadable log reads as no events, after a console line.
void for_each_feedback_event(const std::filesystem::path& data_folder, std::ostream& console,
                             const std::function<void(Json&)>& visit) {
  const auto file = feedback_log_file(data_folder);
  or_when_unreadable(
      file, console,
      [&] {
        // Returning true asks for every line. The line index is not used.
        read_json_lines(file, LineOrder::file_order, {[&](Json& event, std::size_t) {
                          visit(event);
                          return true;
                        }});
      },
      [] {});
}

}  // namespace

std::filesystem::path feedback_log_file(const std::filesystem::path& data_folder) {
  return data_folder / "feedback_log.json";
}

std::optional<std::string> save_feedback_event(const FeedbackContext& context,
                                               const std::string& feedback_type,
                                               const std::string& message,
                                               const std::string& source) {
  Json event = Json::object();
  event["timestamp"] = context.clock.now();
  event["user"] = context.current_user;
  event["source"] = source;
  event["feedback_type"] = feedback_type;
  event["message"] = message;
  // Every new event starts as not submitted.
  event["submitted"] = false;
  // Only lesson feedback carries the lesson sentence and lesson type; general notes and bug
  // reports are saved without these keys.
  if (source == "lesson_feedback") {
    event["target_text"] = context.target_text;
    event["lesson_type"] = context.lesson_type;
  }
  try {
    append_line(feedback_log_file(context.data_folder), dumps(event));
  } catch (const std::exception& e) {
    context.console << "Could not save feedback event: " << e.what() << std::endl;
    // The exception's text is returned so the caller can show the reason. The nullopt below means
    // the append succeeded.
    return e.what();
  }
  return std::nullopt;
}

std::vector<Json> load_feedback_events(const std::filesystem::path& data_folder,
                                       std::ostream& console) {
  std::vector<Json> events;
  for_each_feedback_event(data_folder, console,
                          [&](Json& event) { events.push_back(std::move(event)); });
  return events;
}

std::size_t count_feedback_events_for_current_user(const std::filesystem::path& data_folder,
                                                   const std::string& current_user,
                                                   std::ostream& console) {
  std::size_t count = 0;
  for_each_feedback_event(data_folder, console, [&](Json& event) {
    // Events of any shape are counted when their user matches exactly; no case or spacing is
    // normalised.
    if (record_user(event) == current_user) ++count;
  });
  return count;
}

std::string readable_feedback_type(const std::string& feedback_type) {
  std::string out;
  bool word_start = true;
  // Underscores become spaces first. Then each code point is cased on its own: upper at the start
  // or after a space, lower otherwise. For example, "BUG_report" becomes "BUG report" and then
  // "Bug Report".
  for (char32_t cp : decode_utf8(replace_all(feedback_type, "_", " "))) {
    const std::string one = encode_utf8(cp);
    out += word_start ? to_upper(one) : to_lower(one);
    // Only a plain space starts a new word, so a letter after a hyphen stays lower-case.
    word_start = cp == U' ';
  }
  return out;
}

}  // namespace ks
