#include "engine/pattern_history_items.hpp"

#include "engine/pattern_summary.hpp"
#include "support/json_fields.hpp"
#include "support/json_line_scan.hpp"
#include "support/json_lines.hpp"
#include "support/line_fold_cache.hpp"

namespace ks {
namespace {

constexpr std::size_t kMaxKeptFolds = 4;  // profiles used in one run, each up to 50 summaries
constexpr std::string_view kItemFields[] = {"timestamp", "user", "pattern_summary"};

std::optional<PatternHistoryItem> item_of_line(std::string_view line, const std::string& user) {
  auto record = read_json_line_fields(line, kItemFields);
  if (!record) return std::nullopt;
  return take_pattern_history_item(*record, user);
}

// The newest `limit` items of the profile, newest first.
LineFold<PatternHistoryItems> items_fold(const std::string& user, std::size_t limit) {
  return {std::to_string(limit) + '\0' + user,
          [user, limit](const LineFile& file, std::uint64_t committed_end) {
            PatternHistoryItems items;
            file.for_each_line_backward(committed_end, [&](std::string_view line) {
              if (auto item = item_of_line(line, user)) items.push_back(std::move(*item));
              return items.size() < limit;
            });
            return items;
          },
          [user, limit](PatternHistoryItems& items, std::string_view line) {
            auto item = item_of_line(line, user);
            if (!item) return;
            items.insert(items.begin(), std::move(*item));
            if (items.size() > limit) items.pop_back();
          }};
}

LineFoldCache<PatternHistoryItems>& kept_items() {
  static LineFoldCache<PatternHistoryItems> cache(kMaxKeptFolds);
  return cache;
}

}  // namespace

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

std::shared_ptr<const PatternHistoryItems> load_shared_pattern_summary_history(
    const std::filesystem::path& sessions_file, const std::string& user, EventLog& events,
    int max_sessions) {
  if (max_sessions <= 0) return std::make_shared<const PatternHistoryItems>();
  try {
    return kept_items().read(sessions_file,
                             items_fold(user, static_cast<std::size_t>(max_sessions)));
  } catch (const std::exception& error) {
    events.write_debug_event("pattern_history_load_failed", {{"error", error.what()}});
    return std::make_shared<const PatternHistoryItems>();
  }
}

void prepare_pattern_summary_history(const std::filesystem::path& sessions_file,
                                     const std::string& user, std::stop_token stop,
                                     int max_sessions) {
  if (max_sessions <= 0) return;
  kept_items().prepare(sessions_file, items_fold(user, static_cast<std::size_t>(max_sessions)),
                       std::move(stop));
}

std::vector<PatternHistoryItem> load_pattern_summary_history(
    const std::filesystem::path& sessions_file, const std::string& user, EventLog& events,
    int max_sessions) {
  return *load_shared_pattern_summary_history(sessions_file, user, events, max_sessions);
}

}  // namespace ks
