#pragma once
// The append-only debug log (keystave_debug_log.jsonl): one event per line with
// the time, the profile it happened under, its type and the caller's details.
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/clock.hpp"
#include "support/event_log.hpp"
#include "support/json.hpp"

namespace ks {

inline constexpr const char* DEBUG_LOG_FILE = "keystave_debug_log.jsonl";

// The five-key event in file order; null details become an empty object.
Json build_debug_event(double timestamp, const std::string& user, const std::string& event_type,
                       const Json& details);

// Writes events to the log file. A write failure is printed on `console` and
// otherwise ignored, so diagnostics never stop the program.
class DebugLog final : public EventLog {
 public:
  DebugLog(std::filesystem::path file, Clock& clock, std::function<std::string()> current_user,
           std::ostream& console);
  void write_debug_event(const std::string& event_type, const Json& details) override;
  void write_debug_event(const std::string& event_type) {
    write_debug_event(event_type, Json::object());
  }
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  Clock& clock_;
  std::function<std::string()> current_user_;
  std::ostream& console_;
};

// Every line that parses, in file order, objects or not (readers that need an
// object check for one); blank, torn and unparsable lines are skipped. An unreadable
// file reads as no events, after a line on `console`.
std::vector<Json> load_debug_events(const std::filesystem::path& file, std::ostream& console);

}  // namespace ks
