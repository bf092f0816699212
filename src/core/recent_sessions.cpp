#include "core/recent_sessions.hpp"

#include <deque>
#include <iostream>

#include "support/files.hpp"
#include "support/json_fields.hpp"
#include "support/json_line_scan.hpp"
#include "support/json_lines.hpp"
#include "support/line_fold_cache.hpp"

namespace ks {
namespace {

constexpr std::size_t kMaxKeptFolds = 8;
constexpr std::string_view kSignalFields[] = {"user", "session_signals"};

struct RecentRecord {
  bool movement = false, space_slow = false, punctuation_slow = false;
  long long unparsable_after = 0;  // lines after this record (in file order) that do not parse
};

// The profile's newest records, and what reading the file newest first up to the
// last of them passes over.
struct RecentRecords {
  std::deque<RecentRecord> newest;  // newest first, at most the limit
  // Unparsable lines in the whole file; needed (and kept) only while fewer records
  // than the limit exist, since reading newest first then reaches the first line.
  long long unparsable_total = 0;

  long long unparsable_passed(std::size_t limit) const {
    return newest.size() == limit ? newest.back().unparsable_after : unparsable_total;
  }
};

RecentRecord signals_of(const Json& record) {
  const Json& signals = object_at(record, "session_signals");
  RecentRecord r;
  r.movement = number_at(signals, "movement_count").value_or(0.0) >= 2;
  r.space_slow = is_true_at(signals, "space_slowdown");
  r.punctuation_slow = is_true_at(signals, "punctuation_slowdown");
  return r;
}

// The record of the profile a line holds; `unparsable` tells a line that does not parse.
std::optional<RecentRecord> record_of_line(std::string_view line, const std::string& profile,
                                           bool& unparsable) {
  JsonLineKind kind = JsonLineKind::blank;
  const auto record = read_json_line_fields(line, kSignalFields, &kind);
  unparsable = kind == JsonLineKind::unparsable;
  if (!record || record_user(*record) != profile) return std::nullopt;
  return signals_of(*record);
}

LineFold<RecentRecords> recent_fold(const std::string& profile, std::size_t limit) {
  return {std::to_string(limit) + '\0' + profile,
          [profile, limit](const LineFile& file, std::uint64_t committed_end) {
            RecentRecords state;
            file.for_each_line_backward(committed_end, [&](std::string_view line) {
              bool unparsable = false;
              auto record = record_of_line(line, profile, unparsable);
              state.unparsable_total += unparsable ? 1 : 0;
              if (record) {
                record->unparsable_after = state.unparsable_total;
                state.newest.push_back(*record);
              }
              return state.newest.size() < limit;
            });
            return state;
          },
          [profile, limit](RecentRecords& state, std::string_view line) {
            bool unparsable = false;
            auto record = record_of_line(line, profile, unparsable);
            if (unparsable) {
              ++state.unparsable_total;
              for (RecentRecord& r : state.newest) ++r.unparsable_after;
            }
            if (!record) return;
            state.newest.push_front(*record);
            if (state.newest.size() > limit) state.newest.pop_back();
          }};
}

LineFoldCache<RecentRecords>& kept_records() {
  static LineFoldCache<RecentRecords> cache(kMaxKeptFolds);
  return cache;
}

Json analysis_of(const std::deque<RecentRecord>& records) {
  long long movement = 0, space_slow = 0, punctuation_slow = 0;
  for (const RecentRecord& r : records) {
    movement += r.movement ? 1 : 0;
    space_slow += r.space_slow ? 1 : 0;
    punctuation_slow += r.punctuation_slow ? 1 : 0;
  }
  Json analysis = Json::object();
  analysis["total_sessions"] = static_cast<long long>(records.size());
  analysis["movement_sessions"] = movement;
  analysis["space_slow_sessions"] = space_slow;
  analysis["punctuation_slow_sessions"] = punctuation_slow;
  return analysis;
}

}  // namespace

void prepare_recent_sessions(const std::filesystem::path& sessions_file,
                             const std::string& profile_name, std::stop_token stop, int limit) {
  if (limit <= 0) return;
  kept_records().prepare(sessions_file, recent_fold(profile_name, static_cast<std::size_t>(limit)),
                         std::move(stop));
}

Json analyze_recent_sessions(const std::filesystem::path& sessions_file,
                             const std::string& profile_name, int limit) {
  if (limit <= 0) return nullptr;
  const auto wanted = static_cast<std::size_t>(limit);
  std::shared_ptr<const RecentRecords> recent;
  try {
    recent = kept_records().read(sessions_file, recent_fold(profile_name, wanted));
  } catch (const FileError& e) {
    std::cout << "Could not read the session file: " << e.what() << std::endl;
    return nullptr;
  }
  // Reading newest first passes over these lines before it has the records it wants.
  for (long long i = recent->unparsable_passed(wanted); i > 0; --i)
    std::cout << "Skipped corrupted session log line." << std::endl;
  if (recent->newest.empty()) return nullptr;
  return analysis_of(recent->newest);
}

}  // namespace ks
