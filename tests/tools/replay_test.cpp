#include <gtest/gtest.h>

#include <sstream>

#include "run_tool.hpp"
#include "support/json.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

std::vector<Json> lines_of(const std::string& out) {
  std::vector<Json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(loads(line).value_or(Json()));
  return lines;
}

const char* kSessions =
    "{\"user\": \"Guest\", \"target_text\": \"ab\", \"final_typed_text\": \"ab\", "
    "\"completed_clean\": true, \"keystrokes\": [{\"press_time\": 10.0, \"release_time\": 10.5}], "
    "\"digraphs\": [{\"digraph\": \"ab\", \"flight_time\": 0.2}], \"error_events\": [], "
    "\"pattern_summary\": {\"model_version\": \"pattern_summary_v1\", \"patterns\": {\"ab\": "
    "{\"effective_sample_count\": 2, \"median_flight_time\": 0.25}}}}\n"
    "garbage\n"
    "{\"user\": \"Ann\", \"target_text\": \"cd\"}\n"
    "{\"target_text\": \"ab\", \"digraphs\": [{\"digraph\": \"ab\", \"flight_time\": 0.3}]}\n";

TEST(ReplayTool, OneCompactLinePerRecordOfTheUser) {
  testing::TempDir dir;
  const auto file = dir.write("typing_sessions.json", kSessions);
  const auto guest = testing::run_keystave_data("replay " + file.string());
  EXPECT_EQ(guest.status, 0) << guest.err;
  const auto lines = lines_of(guest.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(dumps(lines[0]).substr(0, 62),
            R"({"line": 1, "session_duration": 0.5, "error_pressure": "low", )");
  EXPECT_EQ(lines[1]["line"], 4);
  EXPECT_EQ(lines[1]["pattern_history"]["historical_session_count"], 1);
  // The history is what the app read back: the stored summary, not a recomputed one.
  EXPECT_EQ(lines[1]["pattern_history"]["patterns"]["ab"]["long_term_estimate"], 0.25);

  const auto ann = testing::run_keystave_data("replay " + file.string() + " --user Ann");
  ASSERT_EQ(lines_of(ann.out).size(), 1u);
  EXPECT_EQ(lines_of(ann.out)[0]["line"], 3);
}

TEST(ReplayTool, BadArgumentsAndMissingFilesAreReported) {
  testing::TempDir dir;
  const auto file = dir.write("typing_sessions.json", kSessions);
  for (const std::string& args :
       std::vector<std::string>{"replay", "replay a b", "replay " + file.string() + " --user",
                                "replay " + file.string() + " --usr x"}) {
    const auto result = testing::run_keystave_data(args);
    EXPECT_EQ(result.status, 2) << args;
    EXPECT_NE(result.err.find("usage: keystave-data replay"), std::string::npos) << args;
  }
  const auto missing = testing::run_keystave_data("replay " + (dir / "absent.json").string());
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("no such file"), std::string::npos);
  EXPECT_EQ(missing.out, "");
}

}  // namespace
}  // namespace ks
