#pragma once
// The session file's name and its records: one per completed sentence, with its
// members in file order (the session store appends and reads them).
#include <filesystem>
#include <string>

#include "support/json.hpp"

namespace ks {

inline constexpr const char* SESSIONS_FILE_NAME = "typing_sessions.json";

// typing_sessions.json inside the data folder.
std::filesystem::path sessions_file_path(const std::filesystem::path& data_folder);

// The parts of a session record, assembled by session completion.
struct SessionRecordParts {
  double timestamp = 0;
  std::string user;
  std::string target_text;
  std::string final_typed_text;
  bool completed_clean = false;
  std::string error_summary;
  std::string error_pressure;
  Json error_events = Json::array();
  Json session_duration = 0;  // float seconds, or the integer 0 when unmeasured
  Json session_quality = Json::object();
  Json lesson_decision_receipt = nullptr;
  Json pattern_summary = Json::object();
  Json pattern_history = Json::object();
  Json pattern_candidates = Json::object();
  Json keystrokes = Json::array();
  Json digraphs = Json::array();
  Json session_signals = Json::object();
};

// The record with its keys in file order.
Json build_session_record(SessionRecordParts parts);

}  // namespace ks
