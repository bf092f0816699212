/*
 * Builds, writes and reads the last-known-state snapshot. build_last_known_state derives lengths
 * and match flags from the snapshot's texts. write_last_known_state replaces the file whole and
 * reports failures only to the console. load_last_known_state returns an empty object for a
 * missing, unreadable or unparsable file instead of raising an error.
 */
#include "records/last_known_state.hpp"

#include <exception>
#include <ostream>

#include "support/clock.hpp"
#include "support/files.hpp"
#include "support/text.hpp"

namespace ks {

Json build_last_known_state(double timestamp, const std::string& reason, const std::string& user,
                            const LessonSnapshot& s) {
  // Both lengths use text_length, so the stored lengths and the comparison below use the same
  // measure.
  const std::size_t target_length = text_length(s.target_text);
  const std::size_t typed_length = text_length(s.typed_text);
  return JsonMembers(16)
      .add("timestamp", timestamp)
      .add("readable_time", format_local_time(timestamp, "%Y-%m-%d %H:%M:%S"))
      .add("reason", reason)
      .add("user", user)
      .add("target_text", s.target_text)
      .add("typed_text", s.typed_text)
      .add("target_length", target_length)
      .add("typed_length", typed_length)
      .add("exact_match", s.typed_text == s.target_text)
      .add("typed_reached_target_length", typed_length >= target_length)
      .add("session_count", s.session_count)
      .add("baseline_active", s.baseline_active)
      .add("lesson_type", s.lesson_type)
      .add("last_quick_feedback", s.last_quick_feedback ? Json(*s.last_quick_feedback) : Json())
      .add("keystroke_count", s.keystroke_count)
      .add("error_event_count", s.error_event_count)
      .take();
}

void write_last_known_state(const std::filesystem::path& file, const Json& state,
                            std::ostream& console) {
  try {
    // The whole file is written through replace_file_atomically, with FileSync::skip passed.
    replace_file_atomically(file, dumps_indent(state, 2), FileSync::skip);
  } catch (const std::exception& e) {
    console << "Could not write last known state: " << e.what() << std::endl;
  }
}

Json load_last_known_state(const std::filesystem::path& file) {
  try {
    const auto text = read_file(file);
    // A missing file and unparsable text both give an empty object. A file holding valid
    // non-object JSON, such as an array, is returned as it is.
    if (!text) return Json::object();
    auto parsed = loads(*text);
    return parsed ? std::move(*parsed) : Json::object();
  } catch (const FileError&) {
    return Json::object();
  }
}

}  // namespace ks
