#include "core/session_record.hpp"

#include "support/files.hpp"

namespace ks {

std::filesystem::path sessions_file_path(const std::filesystem::path& data_folder) {
  return data_folder / SESSIONS_FILE_NAME;
}

Json build_session_record(SessionRecordParts p) {
  return {{"timestamp", p.timestamp},
          {"user", std::move(p.user)},
          {"target_text", std::move(p.target_text)},
          {"final_typed_text", std::move(p.final_typed_text)},
          {"completed_clean", p.completed_clean},
          {"error_summary", std::move(p.error_summary)},
          {"error_pressure", std::move(p.error_pressure)},
          {"error_events", std::move(p.error_events)},
          {"session_duration", std::move(p.session_duration)},
          {"session_quality", std::move(p.session_quality)},
          {"lesson_decision_receipt", std::move(p.lesson_decision_receipt)},
          {"pattern_summary", std::move(p.pattern_summary)},
          {"pattern_history", std::move(p.pattern_history)},
          {"pattern_candidates", std::move(p.pattern_candidates)},
          {"keystrokes", std::move(p.keystrokes)},
          {"digraphs", std::move(p.digraphs)},
          {"session_signals", std::move(p.session_signals)}};
}

void append_session_record(const std::filesystem::path& data_folder, const Json& record) {
  append_line(sessions_file_path(data_folder), dumps(record));
}

void for_each_session_of_user(const std::filesystem::path& sessions_file, const std::string& user,
                              LineOrder order, const SessionVisitor& visit) {
  read_json_lines(sessions_file, order, {[&](Json& record, std::size_t line_number) {
                    return record_user(record) != user || visit(record, line_number);
                  }});
}

}  // namespace ks
