#include "records/pattern_history_reader.hpp"

#include "records/session_store.hpp"
#include "support/json_line_scan.hpp"

namespace ks {
namespace {

// One kept list per profile used in a run.
constexpr SessionReader<PatternHistoryItems> kReader{"pattern history items", 4};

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

}  // namespace ks
