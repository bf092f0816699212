/*
 * Turns a saved session record into a pattern history item. Records of other profiles are
 * rejected, as are summaries that are not of the current summary version or that have no patterns.
 */
#include "engine/pattern_history_items.hpp"

#include "engine/pattern_summary.hpp"
#include "support/json_fields.hpp"
#include "support/json_lines.hpp"

namespace ks {

std::optional<PatternHistoryItem> take_pattern_history_item(Json& record, const std::string& user) {
  // The user check comes first, so another profile's record is left unmodified.
  if (!record.is_object() || record_user(record) != user) return std::nullopt;
  auto summary = record.find("pattern_summary");
  if (summary == record.end()) return std::nullopt;
  return take_pattern_history_item(field_at(record, "timestamp"), *summary);
}

std::optional<PatternHistoryItem> take_pattern_history_item(const Json* timestamp, Json& summary) {
  if (!summary.is_object()) return std::nullopt;
  if (string_at(summary, "model_version") != PATTERN_SUMMARY_VERSION) return std::nullopt;
  const Json* patterns = field_at(summary, "patterns");
  if (!patterns || !patterns->is_object() || patterns->empty()) return std::nullopt;
  PatternHistoryItem item;
  if (timestamp) item.timestamp = *timestamp;
  // session_quality is copied before the summary is moved out below; reading it afterwards would
  // see a moved-from object.
  if (const Json* quality = field_at(summary, "session_quality")) item.session_quality = *quality;
  // The summary moves into shared ownership, so the caller's record keeps only a moved-from value
  // in its place.
  item.pattern_summary = std::make_shared<const Json>(std::move(summary));
  return item;
}

}  // namespace ks
