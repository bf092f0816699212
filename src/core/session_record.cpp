/*
 * Places the session file in the data folder and builds each record by adding its members in one
 * fixed sequence, which sets their order in the file.
 */
#include "core/session_record.hpp"

namespace ks {

std::filesystem::path sessions_file_path(const std::filesystem::path& data_folder) {
  return data_folder / SESSIONS_FILE_NAME;
}

// The 17 reserved by JsonMembers matches the seventeen add calls below, so adding a member means
// raising it too. The parts arrive by value, which lets their strings and JSON values be passed on
// with std::move.
Json build_session_record(SessionRecordParts p) {
  // Built with room for every member: a growing ordered object copies its members,
  // and the history alone is hundreds of kilobytes.
  return JsonMembers(17)
      .add("timestamp", p.timestamp)
      .add("user", std::move(p.user))
      .add("target_text", std::move(p.target_text))
      .add("final_typed_text", std::move(p.final_typed_text))
      .add("completed_clean", p.completed_clean)
      .add("error_summary", std::move(p.error_summary))
      .add("error_pressure", std::move(p.error_pressure))
      .add("error_events", std::move(p.error_events))
      .add("session_duration", std::move(p.session_duration))
      .add("session_quality", std::move(p.session_quality))
      .add("lesson_decision_receipt", std::move(p.lesson_decision_receipt))
      .add("pattern_summary", std::move(p.pattern_summary))
      .add("pattern_history", std::move(p.pattern_history))
      .add("pattern_candidates", std::move(p.pattern_candidates))
      .add("keystrokes", std::move(p.keystrokes))
      .add("digraphs", std::move(p.digraphs))
      .add("session_signals", std::move(p.session_signals))
      .take();
}

}  // namespace ks
