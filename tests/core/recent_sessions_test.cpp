/*
 * Checks analyze_recent_sessions, which reads a JSON-lines session log newest first and totals the
 * signals of one profile's newest records. The tests cover the default limit of five, corrupted
 * lines (reported once each on the console), blank lines and other users' records. They also check
 * a null result when nothing matches and an error report when a directory stands in place of the
 * file. full_read reimplements the plain newest-first scan with read_json_lines, and a stepwise
 * test requires the library call to match it after every change to the file.
 */
#include "core/recent_sessions.hpp"

#include <gtest/gtest.h>

#include "support/json_fields.hpp"
#include "support/json_lines.hpp"
#include "support/line_fold_cache.hpp"
#include "testing/console_capture.hpp"
#include "testing/session_file_steps.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

// Returns one log line with a fixed timestamp of 1.0 and a session_signals object. A null user
// leaves out the "user" key.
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
  // A record with no session_signals still counts toward total_sessions but adds to none of the
  // signal counts.
  file += R"({"user": "Ann", "timestamp": 2.0})"
          "\n";  // no signals
  file += record("Ann", 1, true, false);
  file += "{not json\n";
  file += record("Bob", 3, true, true);
  file += record("Ann", 0, false, true);
  // Blank and whitespace-only lines are skipped without any console message.
  file += "\n  \n";
  file += record("Ann", 5, true, false);
  const auto path = dir.write("typing_sessions.json", file);
  ::testing::internal::CaptureStdout();
  const Json analysis = analyze_recent_sessions(path, "Ann");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Skipped corrupted session log line.\n");
  // Lines are read newest first, so Ann's counted records are movement 5, 0, the signal-less one,
  // 1 and 2. Movement of at least 2 gives 2, the space flags give 2 and the punctuation flags give
  // 1.
  EXPECT_EQ(dumps(analysis),
            R"({"total_sessions": 5, "movement_sessions": 2, "space_slow_sessions": 2, )"
            R"("punctuation_slow_sessions": 1})");
}

TEST(RecentSessions, NoRecordsOfTheProfileGiveNull) {
  testing::TempDir dir;
  // A missing file gives null, and so does a file holding only other users' records.
  EXPECT_TRUE(analyze_recent_sessions(dir / "typing_sessions.json", "Guest").is_null());
  const auto path = dir.write("typing_sessions.json", record("Ann", 3, true, true));
  EXPECT_TRUE(analyze_recent_sessions(path, "Guest").is_null());
  // A record without a user key is counted for "Guest".
  const auto guest = dir.write("guest.json", record(nullptr, 3, false, true));
  EXPECT_EQ(analyze_recent_sessions(guest, "Guest")["movement_sessions"], 1);
}

// The analysis and console output of the plain reading: every line from the last,
// fully parsed, until the profile's newest `limit` records are counted.
std::string full_read(const std::filesystem::path& file, const std::string& profile, int limit) {
  testing::ConsoleCapture console;
  long long total = 0, movement = 0, space = 0, punctuation = 0;
  JsonLinesVisitor visitor;
  // Returning true keeps reading. Records of other profiles return true at once, so they never
  // count toward the limit.
  visitor.on_record = [&](Json& record, std::size_t) {
    if (record_user(record) != profile) return true;
    const Json& signals = object_at(record, "session_signals");
    ++total;
    // A session counts as a movement session when movement_count is at least 2; a missing count is
    // treated as 0.
    movement += number_at(signals, "movement_count").value_or(0.0) >= 2 ? 1 : 0;
    space += is_true_at(signals, "space_slowdown") ? 1 : 0;
    punctuation += is_true_at(signals, "punctuation_slowdown") ? 1 : 0;
    // Returning false at the limit stops the scan, so older lines, including corrupted ones, are
    // never visited and print nothing.
    return total < limit;
  };
  visitor.on_unparsable = [](std::size_t) {
    std::cout << "Skipped corrupted session log line." << std::endl;
  };
  read_json_lines(file, LineOrder::newest_first, visitor);
  // Null when no record of the profile was seen, matching analyze_recent_sessions.
  const Json analysis = total == 0 ? Json(nullptr)
                                   : Json{{"total_sessions", total},
                                          {"movement_sessions", movement},
                                          {"space_slow_sessions", space},
                                          {"punctuation_slow_sessions", punctuation}};
  return dumps(analysis) + "\n" + console.text();
}

// Captures the analysis and console text from analyze_recent_sessions in the same form as
// full_read, so the two strings can be compared directly.
std::string kept_read(const std::filesystem::path& file, const std::string& profile, int limit) {
  testing::ConsoleCapture console;
  const Json analysis = analyze_recent_sessions(file, profile, limit);
  return dumps(analysis) + "\n" + console.text();
}

TEST(RecentSessions, MatchTheFullReadThroughEveryChangeOfTheFile) {
  // Called first so that nothing kept from earlier reads in this process carries into the
  // comparison.
  forget_kept_line_folds();
  testing::TempDir dir;
  const auto file = dir / "typing_sessions.json";
  // After each file step, every step profile is compared at limit 5, and "Ana" also at limit 2, so
  // that a stop before the default limit is checked too.
  testing::run_session_file_steps(file, [&](const std::string& step) {
    for (const std::string& profile : testing::step_profiles())
      EXPECT_EQ(kept_read(file, profile, 5), full_read(file, profile, 5))
          << step << ": " << profile;
    EXPECT_EQ(kept_read(file, "Ana", 2), full_read(file, "Ana", 2)) << step;
  });
}

TEST(RecentSessions, AFolderInPlaceOfTheFileIsReportedOnce) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir / "typing_sessions.json");
  const std::string out = kept_read(dir / "typing_sessions.json", "Guest", 5);
  // rfind with position 0 tests for a prefix: the result prints as null and is followed at once by
  // the read-error message, which carries the system's "Is a directory" text.
  EXPECT_EQ(out.rfind("null\nCould not read the session file: ", 0), 0u) << out;
  EXPECT_NE(out.find("Is a directory"), std::string::npos) << out;
}

}  // namespace
}  // namespace ks
