#include "records/session_store.hpp"

#include <utility>

#include "records/session_scan_line.hpp"
#include "support/files.hpp"
#include "support/json_line_scan.hpp"

namespace ks {
namespace {

// The table and the counts: every line, forward.
const LineFold<SessionTable>& table_fold() {
  static const auto fold = forward_line_fold<SessionTable>(
      "session table", [](SessionTable& table, std::string_view line) {
        if (auto facts = scan_session_line(line)) table.add(std::move(*facts));
      });
  return fold;
}

const LineFold<SessionCounts>& counts_fold() {
  static const auto fold = forward_line_fold<SessionCounts>(
      "session counts", [](SessionCounts& counts, std::string_view line) {
        if (auto facts = scan_session_line(line); facts && facts->user)
          ++counts.by_user[*facts->user];
      });
  return fold;
}

// The pattern history items: the newest `limit` of the profile, read from the end.
constexpr std::string_view kItemFields[] = {"timestamp", "user", "pattern_summary"};

std::optional<PatternHistoryItem> item_of_line(std::string_view line, const std::string& user) {
  auto record = read_json_line_fields(line, kItemFields);
  if (!record) return std::nullopt;
  return take_pattern_history_item(*record, user);
}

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

// The newest sessions' signals, and the unparsable lines a reading from the end passes.
constexpr std::string_view kSignalFields[] = {"user", "session_signals"};

std::optional<RecentSessionSignals> signals_of_line(std::string_view line,
                                                    const std::string& profile, bool& unparsable) {
  JsonLineKind kind = JsonLineKind::blank;
  const auto record = read_json_line_fields(line, kSignalFields, &kind);
  unparsable = kind == JsonLineKind::unparsable;
  if (!record || record_user(*record) != profile) return std::nullopt;
  return recent_session_signals(*record);
}

LineFold<KeptRecentSessions> recent_fold(const std::string& profile, std::size_t limit) {
  return {std::to_string(limit) + '\0' + profile,
          [profile, limit](const LineFile& file, std::uint64_t committed_end) {
            KeptRecentSessions kept;
            file.for_each_line_backward(committed_end, [&](std::string_view line) {
              bool unparsable = false;
              const auto signals = signals_of_line(line, profile, unparsable);
              kept.unparsable_total += unparsable ? 1 : 0;
              if (signals) kept.newest.push_back({*signals, kept.unparsable_total});
              return kept.newest.size() < limit;
            });
            return kept;
          },
          [profile, limit](KeptRecentSessions& kept, std::string_view line) {
            bool unparsable = false;
            const auto signals = signals_of_line(line, profile, unparsable);
            if (unparsable) {
              ++kept.unparsable_total;
              for (auto& entry : kept.newest) ++entry.unparsable_after;
            }
            if (!signals) return;
            kept.newest.insert(kept.newest.begin(), {*signals, 0});
            if (kept.newest.size() > limit) kept.newest.pop_back();
          }};
}

}  // namespace

SessionStore::SessionStore(std::filesystem::path sessions_file) : file_(std::move(sessions_file)) {}

SessionStore::~SessionStore() {
  if (background_.joinable()) {
    background_.request_stop();
    background_.join();
  }
}

void SessionStore::append(const Json& record) const { append_line(file_, dumps(record)); }

std::shared_ptr<const SessionTable> SessionStore::table(std::stop_token stop) {
  return tables_.read(file_, table_fold(), std::move(stop));
}

std::size_t SessionStore::count_of(const std::string& user, std::stop_token stop) {
  return counts_.read(file_, counts_fold(), std::move(stop))->count_of(user);
}

std::shared_ptr<const PatternHistoryItems> SessionStore::pattern_history(const std::string& user,
                                                                         int max_sessions,
                                                                         std::stop_token stop) {
  if (max_sessions <= 0) return std::make_shared<const PatternHistoryItems>();
  return histories_.read(file_, items_fold(user, static_cast<std::size_t>(max_sessions)),
                         std::move(stop));
}

RecentSessions SessionStore::recent_sessions(const std::string& user, int limit,
                                             std::stop_token stop) {
  RecentSessions recent;
  if (limit <= 0) return recent;
  const auto wanted = static_cast<std::size_t>(limit);
  const auto kept = recent_.read(file_, recent_fold(user, wanted), std::move(stop));
  for (const auto& entry : kept->newest) recent.newest.push_back(entry.session);
  recent.unparsable_passed =
      kept->newest.size() == wanted ? kept->newest.back().unparsable_after : kept->unparsable_total;
  return recent;
}

std::shared_ptr<const TodayFacts> SessionStore::today_facts(const std::string& user,
                                                            const std::string& today,
                                                            std::stop_token stop) {
  return today_.read(file_, today_facts_fold(user, today), std::move(stop));
}

void SessionStore::for_each_record_of(const std::string& user, LineOrder order,
                                      const SessionVisitor& visit) const {
  read_json_lines(file_, order, {[&](Json& record, std::size_t line_number) {
                    return record_user(record) != user || visit(record, line_number);
                  }});
}

void SessionStore::read_ahead(const std::string& user, std::stop_token stop,
                              const std::string& today) {
  counts_.read(file_, counts_fold(), stop);
  pattern_history(user, PATTERN_HISTORY_MAX_SESSIONS, stop);
  recent_sessions(user, RECENT_SESSION_LIMIT, stop);
  if (!today.empty()) today_facts(user, today, stop);
}

void SessionStore::start_background_read(const std::string& user, const std::string& today) {
  if (background_.joinable()) {
    background_.request_stop();
    background_.join();
  }
  background_ = std::jthread([this, user, today](std::stop_token stop) {
    try {
      read_ahead(user, stop, today);
    } catch (const ReadsStopped&) {
    } catch (const std::exception& error) {
      keep_failure(error.what());
    } catch (...) {
      keep_failure("unknown error");
    }
  });
}

void SessionStore::keep_failure(const char* what) noexcept {
  try {
    std::lock_guard lock(failure_mutex_);
    failure_ = what;
  } catch (...) {
    // Out of memory for the message: the next reading on the typist's side reports it.
  }
}

void SessionStore::wait_for_background_read() {
  if (background_.joinable()) background_.join();
}

std::optional<std::string> SessionStore::take_background_failure() {
  std::lock_guard lock(failure_mutex_);
  return std::exchange(failure_, std::nullopt);
}

}  // namespace ks
