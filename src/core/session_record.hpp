#pragma once
// The session file: one record per completed sentence, appended as one compact JSON
// line, and read back per profile through the common reading rule.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "support/json.hpp"
#include "support/json_lines.hpp"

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

// Appends the record as one line to typing_sessions.json in the data folder, creating
// the file when absent. Throws FileError; the caller decides how to report it.
void append_session_record(const std::filesystem::path& data_folder, const Json& record);

// Receives a record of the profile and its 1-based line number (0 when reading newest
// first); returns false to stop.
using SessionVisitor = std::function<bool(Json& record, std::size_t line_number)>;

// Walks the records of one profile (records without "user" belong to "Guest"), skipping
// what the common reading rule skips. A missing file has no records; FileError when the
// file exists but cannot be read.
void for_each_session_of_user(const std::filesystem::path& sessions_file, const std::string& user,
                              LineOrder order, const SessionVisitor& visit);

}  // namespace ks
