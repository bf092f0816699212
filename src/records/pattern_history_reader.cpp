#include "records/pattern_history_reader.hpp"

#include <algorithm>

#include "records/session_store.hpp"
#include "support/byte_codec.hpp"
#include "support/json_line_scan.hpp"

namespace ks {

namespace {

// `texts`, when given, holds for each item its summary's text as read from the file, or
// null when it has to be written out again.
std::string encode_items(const PatternHistoryItems& items,
                         const std::vector<std::shared_ptr<const std::string>>* texts) {
  ByteWriter out;
  out.u64(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const PatternHistoryItem& item = items[i];
    out.text(dumps(item.timestamp));
    out.text(dumps(item.session_quality));
    if (texts && (*texts)[i])
      out.text(*(*texts)[i]);
    else
      out.text(item.pattern_summary ? dumps(*item.pattern_summary) : std::string());
  }
  return out.take();
}

// `texts`, when given, gets each item's summary as the JSON text it was kept as (null for
// an item without one).
std::optional<PatternHistoryItems> decode_items(
    std::string_view bytes, std::vector<std::shared_ptr<const std::string>>* texts) {
  ByteReader in(bytes);
  PatternHistoryItems items;
  const std::uint64_t n = in.count(24);
  items.reserve(n);
  for (std::uint64_t i = 0; i < n && in.ok(); ++i) {
    auto timestamp = loads(in.text());
    auto quality = loads(in.text());
    auto summary_text = std::make_shared<const std::string>(in.text());
    if (!in.ok() || !timestamp || !quality) return std::nullopt;
    PatternHistoryItem item{std::move(*timestamp), std::move(*quality), nullptr};
    if (!summary_text->empty()) {
      auto summary = loads(*summary_text);
      if (!summary) return std::nullopt;
      item.pattern_summary = std::make_shared<const Json>(std::move(*summary));
    }
    if (texts) texts->push_back(item.pattern_summary ? std::move(summary_text) : nullptr);
    items.push_back(std::move(item));
  }
  if (!in.finished()) return std::nullopt;
  return items;
}

}  // namespace

// The JSON parts are kept as JSON text, so they read back as the reader would have read
// them from the file.
std::string encode_pattern_history_items(const PatternHistoryItems& items) {
  return encode_items(items, nullptr);
}

std::optional<PatternHistoryItems> decode_pattern_history_items(std::string_view bytes) {
  return decode_items(bytes, nullptr);
}

namespace {

// A record of the profile met in a shared pass, not read yet: only the newest few are
// read once the pass ends, so a pass from the start parses no more summaries than a
// reading from the end.
struct PendingItem {
  std::uint64_t line_at = 0;
  std::size_t line_length = 0;
  JsonLineFields::FileSpan summary;
  std::optional<Json> timestamp;
  std::optional<PatternHistoryItem> read;  // a line the single pass did not read: read now
};

// The newest items and, during a pass, the lines not read yet (oldest first).
struct KeptItems {
  PatternHistoryItems items;  // newest first, at most the limit
  // Beside each item, its summary's text when read as text (saving it then writes no
  // summary out again); null otherwise.
  std::vector<std::shared_ptr<const std::string>> texts;
  std::vector<PendingItem> pending;

  void add_newest(PatternHistoryItem item, std::size_t limit) {
    items.insert(items.begin(), std::move(item));
    texts.insert(texts.begin(), nullptr);
    if (items.size() > limit) {
      items.pop_back();
      texts.pop_back();
    }
  }

  static std::string encode(const KeptItems& kept) { return encode_items(kept.items, &kept.texts); }
  static std::optional<KeptItems> decode(std::string_view bytes) {
    KeptItems kept;
    auto items = decode_items(bytes, &kept.texts);
    if (!items) return std::nullopt;
    kept.items = std::move(*items);
    return kept;
  }
};

// One kept list per profile used in a run.
constexpr SessionReader<KeptItems> kReader{"pattern history items", 4, &KeptItems::encode,
                                           &KeptItems::decode};

constexpr std::string_view kItemFields[] = {"timestamp", "user", "pattern_summary"};
constexpr std::string_view kHeadFields[] = {"timestamp", "user"};

std::optional<PatternHistoryItem> item_of_line(std::string_view line, const std::string& user) {
  auto record = read_json_line_fields(line, kItemFields);
  if (!record) return std::nullopt;
  return take_pattern_history_item(*record, user);
}

// In a pass: a line of the profile with a summary is kept by place, its summary read
// only if it is among the newest.
void add_scanned_line(KeptItems& kept, const JsonLineFields& line, const std::string& user,
                      std::size_t limit) {
  const auto head = line.fields(kHeadFields);
  if (!head || record_user(*head) != user) return;
  const auto summary = line.file_span("pattern_summary");
  if (!summary) {
    // No summary, or a line the single pass did not read: read as a reading alone does.
    auto record = line.fields(kItemFields);
    if (!record) return;
    auto item = take_pattern_history_item(*record, user);
    if (!item) return;
    PendingItem read;
    read.read = std::move(*item);
    kept.pending.push_back(std::move(read));
    // Lines older than the newest `limit` items read so can never be among the newest:
    // dropped, so a file of such lines keeps no more than a reading from the end.
    std::size_t read_items = 0;
    for (auto it = kept.pending.rbegin(); it != kept.pending.rend(); ++it) {
      if (it->read && ++read_items == limit) {
        kept.pending.erase(kept.pending.begin(), std::prev(it.base()));
        break;
      }
    }
    return;
  }
  PendingItem pending{line.offset(), line.line().size(), *summary, std::nullopt, std::nullopt};
  if (const auto t = head->find("timestamp"); t != head->end()) pending.timestamp = *t;
  kept.pending.push_back(std::move(pending));
}

// Reads the pending lines, newest first, until the limit is reached.
void settle(KeptItems& kept, const LineFile& file, const std::string& user, std::size_t limit) {
  KeptItems newest;
  for (auto it = kept.pending.rbegin(); it != kept.pending.rend() && newest.items.size() < limit;
       ++it) {
    std::optional<PatternHistoryItem> item = std::move(it->read);
    std::shared_ptr<const std::string> text;
    if (it->summary.length > 0) {
      text =
          std::make_shared<const std::string>(file.read_at(it->summary.offset, it->summary.length));
      if (auto summary = loads(*text)) {
        item = take_pattern_history_item(it->timestamp ? &*it->timestamp : nullptr, *summary);
      } else {
        text.reset();
        item = item_of_line(file.read_at(it->line_at, it->line_length), user);
      }
    }
    if (!item) continue;
    newest.items.push_back(std::move(*item));
    newest.texts.push_back(std::move(text));
  }
  for (std::size_t i = 0; i < kept.items.size() && newest.items.size() < limit; ++i) {
    newest.items.push_back(std::move(kept.items[i]));
    newest.texts.push_back(std::move(kept.texts[i]));
  }
  kept = std::move(newest);
}

// The newest `limit` items of the profile, read from the end, or forward in a pass that
// reads every line anyway.
LineFold<KeptItems> items_fold(const std::string& user, std::size_t limit) {
  LineFold<KeptItems> fold{std::to_string(limit) + '\0' + user,
                           [user, limit](const LineFile& file, std::uint64_t committed_end) {
                             KeptItems kept;
                             file.for_each_line_backward(committed_end, [&](std::string_view line) {
                               if (auto item = item_of_line(line, user)) {
                                 kept.items.push_back(std::move(*item));
                                 kept.texts.push_back(nullptr);
                               }
                               return kept.items.size() < limit;
                             });
                             return kept;
                           },
                           [user, limit](KeptItems& kept, std::string_view line) {
                             if (auto item = item_of_line(line, user))
                               kept.add_newest(std::move(*item), limit);
                           }};
  fold.fields.assign(std::begin(kItemFields), std::end(kItemFields));
  fold.add_scanned = [user, limit](KeptItems& kept, const JsonLineFields& line) {
    add_scanned_line(kept, line, user, limit);
  };
  fold.reads_from_end = true;
  fold.settle = [user, limit](KeptItems& kept, const LineFile& file) {
    settle(kept, file, user, limit);
  };
  return fold;
}

}  // namespace

std::shared_ptr<const PatternHistoryItems> read_pattern_history(SessionStore& store,
                                                                const std::string& user,
                                                                int max_sessions,
                                                                std::stop_token stop) {
  if (max_sessions <= 0) return std::make_shared<const PatternHistoryItems>();
  auto kept = store.read(kReader, items_fold(user, static_cast<std::size_t>(max_sessions)),
                         std::move(stop));
  return {kept, &kept->items};
}

SessionReading pattern_history_reading(const std::string& user, int max_sessions) {
  return {kReader, items_fold(user, static_cast<std::size_t>(std::max(max_sessions, 1)))};
}

}  // namespace ks
