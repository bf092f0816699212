#pragma once
// Where engine and record operations leave their debug events, so events land in
// the order the operations run. The records layer writes them to the debug log.
#include <string>
#include <vector>

#include "support/json.hpp"

namespace ks {

class EventLog {
 public:
  virtual ~EventLog() = default;
  virtual void write_debug_event(const std::string& event_type, const Json& details) = 0;
};

// Keeps events in memory; for tests and for runs without a data folder.
class RecordingEventLog final : public EventLog {
 public:
  struct Event {
    std::string type;
    Json details;
  };
  std::vector<Event> events;
  void write_debug_event(const std::string& event_type, const Json& details) override {
    events.push_back({event_type, details});
  }
};

}  // namespace ks
