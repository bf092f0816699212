/*
 * Checks load_pattern_summary_history, which reads the sessions file newest first and keeps only
 * records for the given profile that carry a usable current-format pattern summary. It stops at a
 * limit of accepted records, which defaults to 50. Records are written with append_session_record,
 * or as raw lines for malformed input. An unreadable file must surface as a single
 * "pattern_history_load_failed" event, while a missing file stays silent. The last test compares
 * the loader, after every step of a scripted sequence of file changes, against a plain
 * newest-first full read built on take_pattern_history_item.
 */
#include "engine/pattern_history_items.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "core/session_record.hpp"
#include "engine/pattern_history.hpp"
#include "support/line_fold_cache.hpp"
#include "testing/log_builders.hpp"
#include "testing/session_file_steps.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

using testlogs::summary_of;

Json record(double timestamp, const Json& user, const Json& summary) {
  // The user key is left out when `user` is null, which lets a test write records without a
  // profile.
  Json r = {{"timestamp", timestamp}};
  if (!user.is_null()) r["user"] = user;
  r["pattern_summary"] = summary;
  return r;
}

std::vector<double> timestamps(const std::vector<PatternHistoryItem>& items) {
  std::vector<double> out;
  for (const auto& item : items) out.push_back(item.timestamp.get<double>());
  return out;
}

TEST(PatternHistoryLoad, NewestFirstSkippingWhatIsNotAUsableSummaryOfTheProfile) {
  testing::TempDir dir;
  const Json good = summary_of({{"th", 0.2, 2}});
  Json old_format = good;
  old_format["model_version"] = "pattern_summary_v0";
  Json no_patterns = good;
  no_patterns["patterns"] = Json::object();
  Json patterns_not_object = good;
  patterns_not_object["patterns"] = Json::array({1});
  // Of the Guest records, only 1, 2 and 9 are usable. Record 2 has no user and is still read as
  // Guest. Records 4 to 8 are rejected because of an old model version, empty patterns, patterns
  // that are not an object, a summary that is a string, or no summary at all.
  for (const Json& r : {record(1, "Guest", good), record(2, nullptr, good), record(3, "Ann", good),
                        record(4, "Guest", old_format), record(5, "Guest", no_patterns),
                        record(6, "Guest", patterns_not_object), record(7, "Guest", "summary"),
                        Json{{"timestamp", 8}, {"user", "Guest"}}})
    append_session_record(dir.path(), r);
  // A non-JSON line, a JSON array and a blank line go between the records. They must be skipped
  // without raising any event.
  std::ofstream(sessions_file_path(dir.path()), std::ios::app) << "garbage\n[1, 2]\n\n";
  append_session_record(dir.path(), record(9, "Guest", good));

  RecordingEventLog events;
  const auto items = load_pattern_summary_history(sessions_file_path(dir.path()), "Guest", events);
  // The result is newest first: record 9 comes before 2 and 1.
  EXPECT_EQ(timestamps(items), (std::vector<double>{9, 2, 1}));
  EXPECT_EQ(items[0].session_quality, "good");
  EXPECT_EQ(items[0].pattern_summary, good);
  EXPECT_EQ(timestamps(load_pattern_summary_history(sessions_file_path(dir.path()), "Ann", events)),
            (std::vector<double>{3}));
  EXPECT_TRUE(events.events.empty());
}

TEST(PatternHistoryLoad, StopsAfterTheLimitOfAcceptedRecords) {
  testing::TempDir dir;
  const Json good = summary_of({{"th", 0.2, 2}});
  // Interleaved Ann records must not use up Guest's limit. Only accepted records count toward it.
  for (int i = 1; i <= 60; ++i) {
    append_session_record(dir.path(), record(i, "Guest", good));
    append_session_record(dir.path(), record(1000 + i, "Ann", good));
  }
  RecordingEventLog events;
  const auto items = load_pattern_summary_history(sessions_file_path(dir.path()), "Guest", events);
  // The default limit of 50 keeps Guest timestamps 60 down to 11.
  ASSERT_EQ(items.size(), 50u);
  EXPECT_EQ(items.front().timestamp, 60.0);
  EXPECT_EQ(items.back().timestamp, 11.0);
  EXPECT_EQ(load_pattern_summary_history(sessions_file_path(dir.path()), "Guest", events, 3).size(),
            3u);
  // This overload loads the history from the file. The recent figure of 16 is 8 recent sessions ×
  // 2 samples.
  const Json history = build_pattern_history_summary(summary_of({}), sessions_file_path(dir.path()),
                                                     "Guest", events);
  EXPECT_EQ(history["historical_session_count"], 50);
  EXPECT_EQ(history["patterns"]["th"]["recent_effective_sample_count"], 16);
}

TEST(PatternHistoryLoad, MissingFileIsQuietAndUnreadableFileIsReported) {
  testing::TempDir dir;
  RecordingEventLog events;
  EXPECT_TRUE(load_pattern_summary_history(dir / "absent.json", "Guest", events).empty());
  EXPECT_TRUE(events.events.empty());

  // A directory standing at the sessions file path makes the read fail. The history is still built
  // from the current summary alone, and the OS error text ends up in the event details.
  std::filesystem::create_directory(dir / SESSIONS_FILE_NAME);  // exists but cannot be read
  const Json history = build_pattern_history_summary(
      summary_of({{"th", 0.2, 4}}), sessions_file_path(dir.path()), "Guest", events);
  EXPECT_EQ(history["historical_session_count"], 0);
  EXPECT_EQ(history["pattern_count"], 1);
  ASSERT_EQ(events.events.size(), 1u);
  EXPECT_EQ(events.events[0].type, "pattern_history_load_failed");
  EXPECT_NE(events.events[0].details["error"].get<std::string>().find("Is a directory"),
            std::string::npos);
}

// The items of the plain reading: every line from the last, fully parsed.
std::string full_read(const std::filesystem::path& file, const std::string& user, int limit) {
  Json items = Json::array();
  // Returns false once `limit` items are collected, which stops the newest-first walk at the same
  // point the loader should stop.
  read_json_lines(
      file, LineOrder::newest_first, {[&](Json& record, std::size_t) {
        if (auto item = take_pattern_history_item(record, user))
          items.push_back({item->timestamp, item->session_quality, item->pattern_summary});
        return items.size() < static_cast<std::size_t>(limit);
      }});
  return dumps(items);
}

std::string kept_read(const std::filesystem::path& file, const std::string& user, int limit) {
  RecordingEventLog events;
  Json items = Json::array();
  for (const auto& item : load_pattern_summary_history(file, user, events, limit))
    items.push_back({item.timestamp, item.session_quality, item.pattern_summary});
  EXPECT_TRUE(events.events.empty());
  return dumps(items);
}

TEST(PatternHistoryLoad, MatchesTheFullReadThroughEveryChangeOfTheFile) {
  // Clears kept line-fold state first, so results left over from earlier tests cannot affect this
  // comparison.
  forget_kept_line_folds();
  testing::TempDir dir;
  const auto file = sessions_file_path(dir.path());
  // The callback runs after each scripted change to the file. It compares every profile at the
  // default limit, plus "Ana" at a limit of 3.
  testing::run_session_file_steps(file, [&](const std::string& step) {
    for (const std::string& user : testing::step_profiles())
      EXPECT_EQ(kept_read(file, user, 50), full_read(file, user, 50)) << step << ": " << user;
    EXPECT_EQ(kept_read(file, "Ana", 3), full_read(file, "Ana", 3)) << step;
  });
}

}  // namespace
}  // namespace ks
