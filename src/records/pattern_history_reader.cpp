#include "records/pattern_history_reader.hpp"

#include <algorithm>

#include "records/session_store.hpp"
#include "support/byte_codec.hpp"
#include "support/json_line_scan.hpp"

namespace ks {

// The JSON parts are kept as the file's own text, so they read back as the reader
// would have read them from the file.
std::string encode_pattern_history_items(const PatternHistoryItems& items) {
  ByteWriter out;
  out.u64(items.size());
  for (const PatternHistoryItem& item : items) {
    out.text(dumps(item.timestamp));
    out.text(dumps(item.session_quality));
    out.text(item.pattern_summary ? dumps(*item.pattern_summary) : std::string());
  }
  return out.take();
}

std::optional<PatternHistoryItems> decode_pattern_history_items(std::string_view bytes) {
  ByteReader in(bytes);
  PatternHistoryItems items;
  const std::uint64_t n = in.count(24);
  items.reserve(n);
  for (std::uint64_t i = 0; i < n && in.ok(); ++i) {
    auto timestamp = loads(in.text());
    auto quality = loads(in.text());
    const std::string summary_text = in.text();
    if (!in.ok() || !timestamp || !quality) return std::nullopt;
    PatternHistoryItem item{std::move(*timestamp), std::move(*quality), nullptr};
    if (!summary_text.empty()) {
      auto summary = loads(summary_text);
      if (!summary) return std::nullopt;
      item.pattern_summary = std::make_shared<const Json>(std::move(*summary));
    }
    items.push_back(std::move(item));
  }
  if (!in.finished()) return std::nullopt;
  return items;
}

namespace {

// One kept list per profile used in a run.
constexpr SessionReader<PatternHistoryItems> kReader{
    "pattern history items", 4, &encode_pattern_history_items, &decode_pattern_history_items};

constexpr std::string_view kItemFields[] = {"timestamp", "user", "pattern_summary"};

std::optional<PatternHistoryItem> item_of_line(std::string_view line, const std::string& user) {
  auto record = read_json_line_fields(line, kItemFields);
  if (!record) return std::nullopt;
  return take_pattern_history_item(*record, user);
}

// The newest `limit` items of the profile, read from the end.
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

}  // namespace

std::shared_ptr<const PatternHistoryItems> read_pattern_history(SessionStore& store,
                                                                const std::string& user,
                                                                int max_sessions,
                                                                std::stop_token stop) {
  if (max_sessions <= 0) return std::make_shared<const PatternHistoryItems>();
  return store.read(kReader, items_fold(user, static_cast<std::size_t>(max_sessions)),
                    std::move(stop));
}

SessionReading pattern_history_reading(const std::string& user, int max_sessions) {
  return {kReader, items_fold(user, static_cast<std::size_t>(std::max(max_sessions, 1)))};
}

}  // namespace ks
