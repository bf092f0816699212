#include "engine/pattern_history_items.hpp"

#include "core/session_record.hpp"
#include "engine/pattern_summary.hpp"
#include "support/json_fields.hpp"

namespace ks {

std::optional<PatternHistoryItem> take_pattern_history_item(Json& record, const std::string& user) {
  if (!record.is_object() || record_user(record) != user) return std::nullopt;
  auto summary = record.find("pattern_summary");
  if (summary == record.end() || !summary->is_object()) return std::nullopt;
  if (string_at(*summary, "model_version") != PATTERN_SUMMARY_VERSION) return std::nullopt;
  const Json* patterns = field_at(*summary, "patterns");
  if (!patterns || !patterns->is_object() || patterns->empty()) return std::nullopt;
  PatternHistoryItem item;
  if (const Json* timestamp = field_at(record, "timestamp")) item.timestamp = *timestamp;
  if (const Json* quality = field_at(*summary, "session_quality")) item.session_quality = *quality;
  item.pattern_summary = std::move(*summary);
  return item;
}

std::vector<PatternHistoryItem> load_pattern_summary_history(
    const std::filesystem::path& sessions_file, const std::string& user, EventLog& events,
    int max_sessions) {
  std::vector<PatternHistoryItem> items;
  if (max_sessions <= 0) return items;
  const auto limit = static_cast<std::size_t>(max_sessions);
  try {
    for_each_session_of_user(sessions_file, user, LineOrder::newest_first,
                             [&](Json& record, std::size_t) {
                               if (auto item = take_pattern_history_item(record, user))
                                 items.push_back(std::move(*item));
                               return items.size() < limit;
                             });
  } catch (const std::exception& error) {
    events.write_debug_event("pattern_history_load_failed", {{"error", error.what()}});
    items.clear();
  }
  return items;
}

}  // namespace ks
