#include "core/recent_sessions.hpp"

#include <gtest/gtest.h>

#include "testing/temp_dir.hpp"

namespace ks {
namespace {

std::string record(const char* user, int movement, bool space, bool punctuation) {
  Json r = {{"timestamp", 1.0}};
  if (user != nullptr) r["user"] = user;
  r["session_signals"] = {{"lesson_mode", "flow_focus"},
                          {"weak_digraphs", Json::array()},
                          {"movement_count", movement},
                          {"space_slowdown", space},
                          {"punctuation_slowdown", punctuation}};
  return dumps(r) + "\n";
}

TEST(RecentSessions, CountsTheNewestFiveOfTheProfileOnly) {
  testing::TempDir dir;
  std::string file = record("Ann", 3, true, true);  // the sixth newest: not counted
  file += record("Ann", 2, false, false);
  file += record("Bob", 3, true, true);
  file += R"({"user": "Ann", "timestamp": 2.0})"
          "\n";  // no signals
  file += record("Ann", 1, true, false);
  file += "{not json\n";
  file += record("Bob", 3, true, true);
  file += record("Ann", 0, false, true);
  file += "\n  \n";
  file += record("Ann", 5, true, false);
  const auto path = dir.write("typing_sessions.json", file);
  ::testing::internal::CaptureStdout();
  const Json analysis = analyze_recent_sessions(path, "Ann");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Skipped corrupted session log line.\n");
  EXPECT_EQ(dumps(analysis),
            R"({"total_sessions": 5, "movement_sessions": 2, "space_slow_sessions": 2, )"
            R"("punctuation_slow_sessions": 1})");
}

TEST(RecentSessions, NoRecordsOfTheProfileGiveNull) {
  testing::TempDir dir;
  EXPECT_TRUE(analyze_recent_sessions(dir / "typing_sessions.json", "Guest").is_null());
  const auto path = dir.write("typing_sessions.json", record("Ann", 3, true, true));
  EXPECT_TRUE(analyze_recent_sessions(path, "Guest").is_null());
  const auto guest = dir.write("guest.json", record(nullptr, 3, false, true));
  EXPECT_EQ(analyze_recent_sessions(guest, "Guest")["movement_sessions"], 1);
}

}  // namespace
}  // namespace ks
