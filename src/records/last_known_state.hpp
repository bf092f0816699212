#pragma once
// The last-known state (keystave_last_state.json): a snapshot of the lesson screen,
// replaced whole at every notable moment, so a run that dies leaves its last moment behind.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "support/json.hpp"

namespace ks {

inline constexpr const char* LAST_STATE_FILE = "keystave_last_state.json";

// What the lesson screen holds at the moment of the snapshot; flow fills it.
struct LessonSnapshot {
  std::string target_text;
  std::string typed_text;  // the input box's content, surrounding white space removed
  long long session_count = 0;
  bool baseline_active = false;
  std::string lesson_type;  // text of the lesson-type label
  std::optional<std::string> last_quick_feedback;
  std::size_t keystroke_count = 0;
  std::size_t error_event_count = 0;
};

// The sixteen-key state object in file order.
Json build_last_known_state(double timestamp, const std::string& reason, const std::string& user,
                            const LessonSnapshot& snapshot);

// Replaces the state file (indent 2). A failure is printed on `console` and otherwise
// ignored.
void write_last_known_state(const std::filesystem::path& file, const Json& state,
                            std::ostream& console);

// Whatever valid JSON the file holds; an empty object when it is missing, unreadable
// or not valid JSON.
Json load_last_known_state(const std::filesystem::path& file);

}  // namespace ks
