#include "core/session_record.hpp"

#include <gtest/gtest.h>

#include "support/files.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

std::vector<std::pair<std::string, std::size_t>> walk(const std::filesystem::path& file,
                                                      const std::string& user, LineOrder order) {
  std::vector<std::pair<std::string, std::size_t>> seen;
  for_each_session_of_user(file, user, order, [&](Json& record, std::size_t line) {
    seen.emplace_back(record.value("target_text", ""), line);
    return true;
  });
  return seen;
}

TEST(SessionRecord, BuiltInFileKeyOrder) {
  SessionRecordParts parts;
  parts.timestamp = 1.5;
  parts.user = "Guest";
  const Json record = build_session_record(parts);
  std::vector<std::string> keys;
  for (const auto& [k, v] : record.items()) keys.push_back(k);
  EXPECT_EQ(keys,
            (std::vector<std::string>{
                "timestamp", "user", "target_text", "final_typed_text", "completed_clean",
                "error_summary", "error_pressure", "error_events", "session_duration",
                "session_quality", "lesson_decision_receipt", "pattern_summary", "pattern_history",
                "pattern_candidates", "keystrokes", "digraphs", "session_signals"}));
  EXPECT_EQ(dumps(record["session_duration"]), "0");
  EXPECT_TRUE(record["lesson_decision_receipt"].is_null());
}

TEST(SessionRecord, AppendsOneAsciiLineAndReadsBackUnchanged) {
  testing::TempDir dir;
  append_session_record(dir.path(), {{"user", "Zo\u00eb"}, {"target_text", "one"}});
  append_session_record(dir.path(), {{"user", "Zo\u00eb"}, {"target_text", "two"}});
  EXPECT_EQ(dir.read(SESSIONS_FILE_NAME),
            "{\"user\": \"Zo\\u00eb\", \"target_text\": \"one\"}\n"
            "{\"user\": \"Zo\\u00eb\", \"target_text\": \"two\"}\n");
  EXPECT_EQ(walk(sessions_file_path(dir.path()), "Zo\u00eb", LineOrder::file_order),
            (std::vector<std::pair<std::string, std::size_t>>{{"one", 1}, {"two", 2}}));
}

TEST(SessionRecord, AppendFailureIsThrownToTheCaller) {
  testing::TempDir dir;
  EXPECT_THROW(append_session_record(dir / "missing_folder", {{"user", "Guest"}}), FileError);
}

TEST(SessionRecord, PerProfileWalkFollowsTheReadingRule) {
  testing::TempDir dir;
  const auto file = dir.write(SESSIONS_FILE_NAME,
                              "{\"target_text\": \"a\"}\n"
                              "\n"
                              "garbage\n"
                              "42\n"
                              "{\"user\": \"Ann\", \"target_text\": \"b\"}\r\n"
                              "  {\"user\": \"Guest\", \"target_text\": \"c\"}  \n"
                              "{\"user\": \"Guest\", \"target_text\": \"torn");
  using Seen = std::vector<std::pair<std::string, std::size_t>>;
  EXPECT_EQ(walk(file, "Guest", LineOrder::file_order), (Seen{{"a", 1}, {"c", 6}}));
  EXPECT_EQ(walk(file, "Ann", LineOrder::file_order), (Seen{{"b", 5}}));
  EXPECT_EQ(walk(file, "Guest", LineOrder::newest_first), (Seen{{"c", 0}, {"a", 0}}));
  EXPECT_TRUE(walk(dir / "absent.json", "Guest", LineOrder::file_order).empty());
}

TEST(SessionRecord, WalkStopsWhenTheVisitorSaysSo) {
  testing::TempDir dir;
  for (int i = 0; i < 5; ++i) append_session_record(dir.path(), {{"n", i}});
  std::vector<int> seen;
  for_each_session_of_user(sessions_file_path(dir.path()), "Guest", LineOrder::newest_first,
                           [&](Json& record, std::size_t) {
                             seen.push_back(record["n"].get<int>());
                             return seen.size() < 2;
                           });
  EXPECT_EQ(seen, (std::vector<int>{4, 3}));
}

}  // namespace
}  // namespace ks
