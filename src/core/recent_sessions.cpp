#include "core/recent_sessions.hpp"

#include <iostream>

#include "support/files.hpp"
#include "support/json_fields.hpp"
#include "support/json_lines.hpp"

namespace ks {
namespace {

struct SignalCounts {
  long long total = 0, movement = 0, space_slow = 0, punctuation_slow = 0;
};

void count_signals(const Json& record, SignalCounts& counts) {
  const Json& signals = object_at(record, "session_signals");
  ++counts.total;
  if (number_at(signals, "movement_count").value_or(0.0) >= 2) ++counts.movement;
  if (is_true_at(signals, "space_slowdown")) ++counts.space_slow;
  if (is_true_at(signals, "punctuation_slowdown")) ++counts.punctuation_slow;
}

}  // namespace

Json analyze_recent_sessions(const std::filesystem::path& sessions_file,
                             const std::string& profile_name, int limit) {
  SignalCounts counts;
  JsonLinesVisitor visitor;
  visitor.on_record = [&](Json& record, std::size_t) {
    if (record_user(record) != profile_name) return true;
    count_signals(record, counts);
    return counts.total < limit;
  };
  visitor.on_unparsable = [](std::size_t) {
    std::cout << "Skipped corrupted session log line." << std::endl;
  };
  if (limit <= 0) return nullptr;
  try {
    read_json_lines(sessions_file, LineOrder::newest_first, visitor);
  } catch (const FileError& e) {
    std::cout << "Could not read the session file: " << e.what() << std::endl;
  }
  if (counts.total == 0) return nullptr;
  Json analysis = Json::object();
  analysis["total_sessions"] = counts.total;
  analysis["movement_sessions"] = counts.movement;
  analysis["space_slow_sessions"] = counts.space_slow;
  analysis["punctuation_slow_sessions"] = counts.punctuation_slow;
  return analysis;
}

}  // namespace ks
