/*
 * Builds debug events as JSON objects, appends them one per line and reads them back. DebugLog
 * takes the time from its Clock and the profile name from its callback at each write, so every
 * event carries the user who is current at that moment. build_debug_event gives the object its
 * shape. load_debug_events returns every line that parses, in file order.
 */
#include "records/debug_log.hpp"

#include <exception>

#include "support/files.hpp"
#include "support/text.hpp"

namespace ks {

Json build_debug_event(double timestamp, const std::string& user, const std::string& event_type,
                       const Json& details) {
  Json event = Json::object();
  event["timestamp"] = timestamp;
  event["readable_time"] = format_local_time(timestamp, "%Y-%m-%d %H:%M:%S");
  event["user"] = user;
  event["event_type"] = event_type;
  // Null details are stored as an empty object, so a caller that passes nothing still writes an
  // object rather than null.
  event["details"] = details.is_null() ? Json::object() : details;
  return event;
}

DebugLog::DebugLog(std::filesystem::path file, Clock& clock,
                   std::function<std::string()> current_user, std::ostream& console)
    : file_(std::move(file)),
      clock_(clock),
      current_user_(std::move(current_user)),
      console_(console) {}

void DebugLog::write_debug_event(const std::string& event_type, const Json& details) {
  try {
    const Json event = build_debug_event(clock_.now(), current_user_(), event_type, details);
    append_line(file_, dumps(event));
  } catch (const std::exception& e) {
    console_ << "Could not write debug event: " << e.what() << std::endl;
  }
}

std::vector<Json> load_debug_events(const std::filesystem::path& file, std::ostream& console) {
  std::vector<Json> events;
  try {
    // Every line that parses counts, whatever its shape: the log is read whole.
    for_each_line(file, [&](std::string_view line) {
      // A line that does not parse yields no value and is skipped. Returning true keeps the walk
      // going to the end of the file.
      if (auto value = loads(strip(line))) events.push_back(std::move(*value));
      return true;
    });
    return events;
  } catch (const FileError& e) {
    console << "Could not read debug log: " << e.what() << std::endl;
    return {};
  }
}

}  // namespace ks
