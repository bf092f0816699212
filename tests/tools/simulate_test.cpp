// keystave-data simulate: the lesson flow typed by a simulated typist, checked against
// an independent recomputation of every record it wrote.
#include <gtest/gtest.h>

#include <sstream>

#include "run_tool.hpp"
#include "support/files.hpp"
#include "support/json.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

std::vector<Json> json_lines(const std::string& text) {
  std::vector<Json> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(loads(line).value_or(Json()));
  return out;
}

// replay recomputes each record's analysis from its logs; it must match what the flow stored.
void expect_replay_agrees(const std::filesystem::path& out, const std::string& user,
                          const std::vector<Json>& records) {
  const auto replay = testing::run_keystave_data("replay " + out.string() + " --user " + user);
  ASSERT_EQ(replay.status, 0) << replay.err;
  const std::vector<Json> replayed = json_lines(replay.out);
  ASSERT_EQ(replayed.size(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    for (const auto& [key, value] : replayed[i].items()) {
      if (key == "line") continue;
      EXPECT_EQ(dumps(records[i][key]), dumps(value)) << "record " << i + 1 << " " << key;
    }
  }
}

TEST(SimulateTool, WritesTheAppsFilesAndReplayAgreesWithEveryRecord) {
  testing::TempDir dir;
  const auto out = dir / "typing_sessions.json";
  const auto run = testing::run_keystave_data("simulate --out " + out.string() +
                                              " --sentences 12 --user Ann --seed 3 --wpm 50 "
                                              "--error-rate 0.15 --slow th:0.4,ER:0.3");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("simulated 12 sentences, 12 records"), std::string::npos) << run.out;
  for (const char* name : {"settings.json", "keystave_debug_log.jsonl", "keystave_last_state.json"})
    EXPECT_TRUE(file_exists(dir / name)) << name;

  const std::vector<Json> records = json_lines(read_file(out).value_or(""));
  ASSERT_EQ(records.size(), 12u);
  std::size_t corrections = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i]["user"], "Ann");
    EXPECT_EQ(records[i]["lesson_decision_receipt"].is_null(), i == 0);
    for (const Json& key : records[i]["keystrokes"])
      corrections += key["event_type"] == "CORRECTION";
  }
  EXPECT_GT(corrections, 0u);

  expect_replay_agrees(out, "Ann", records);

  // The same seed gives the same records, times included.
  testing::TempDir again;
  const auto same = testing::run_keystave_data(
      "simulate --out " + (again / "typing_sessions.json").string() +
      " --sentences 12 --user Ann --seed 3 --wpm 50 --error-rate 0.15 --slow th:0.4,ER:0.3");
  ASSERT_EQ(same.status, 0) << same.err;
  const auto first = json_lines(read_file(out).value_or(""));
  const auto second = json_lines(read_file(again / "typing_sessions.json").value_or(""));
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i]["target_text"], second[i]["target_text"]);
    EXPECT_EQ(first[i]["keystrokes"], second[i]["keystrokes"]);
  }
}

TEST(SimulateTool, BaselineCheckComesFirstAndReplayAgreesWithItsRecordsToo) {
  testing::TempDir dir;
  const auto out = dir / "typing_sessions.json";
  const auto run = testing::run_keystave_data("simulate --out " + out.string() +
                                              " --baseline --sentences 3 --user Bo --seed 5 "
                                              "--error-rate 0.1");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("simulated 3 sentences, 6 records"), std::string::npos) << run.out;

  const std::vector<Json> records = json_lines(read_file(out).value_or(""));
  ASSERT_EQ(records.size(), 6u);
  const char* prompts[] = {"Type at a steady pace.",
                           "Typing practice works best with steady attention.",
                           "Complex phrases challenge rhythm, accuracy, and recovery."};
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(records[i]["target_text"], prompts[i]);
  // The first adaptive sentence was chosen without a receipt; the next one has one.
  EXPECT_TRUE(records[3]["lesson_decision_receipt"].is_null());
  EXPECT_FALSE(records[4]["lesson_decision_receipt"].is_null());

  const Json settings = loads(read_file(dir / "settings.json").value_or("")).value_or(Json());
  EXPECT_EQ(settings["profile_baselines"]["Bo"]["baseline_prompts_completed"], 3);
  EXPECT_EQ(settings["current_plan_stage"], "Active Practice");
  const std::string debug_log = read_file(dir / "keystave_debug_log.jsonl").value_or("");
  EXPECT_NE(debug_log.find("\"event_type\": \"gapp_plan_used\""), std::string::npos);

  expect_replay_agrees(out, "Bo", records);
}

TEST(SimulateTool, AnotherFileNameReceivesTheRecords) {
  testing::TempDir dir;
  const auto out = dir / "sim.jsonl";
  const auto run = testing::run_keystave_data("simulate --out " + out.string() + " --sentences 2");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(json_lines(read_file(out).value_or("")).size(), 2u);
  EXPECT_FALSE(file_exists(dir / "typing_sessions.json"));
  // A second run adds to it, as the app adds to its session file.
  ASSERT_EQ(testing::run_keystave_data("simulate --out " + out.string() + " --sentences 1").status,
            0);
  EXPECT_EQ(json_lines(read_file(out).value_or("")).size(), 3u);
}

TEST(SimulateTool, BadArgumentsAreRefusedWithTheUsage) {
  testing::TempDir dir;
  const std::string out = " --out " + (dir / "s.json").string();
  for (const std::string& args :
       {std::string("simulate"), "simulate" + out + " --sentences 0",
        "simulate" + out + " --wpm fast", "simulate" + out + " --error-rate 1",
        "simulate" + out + " --slow th", "simulate" + out + " --slow th:-1",
        "simulate" + out + " --speed 3", "simulate" + out + " --user"}) {
    const auto result = testing::run_keystave_data(args);
    EXPECT_EQ(result.status, 2) << args;
    EXPECT_NE(result.err.find("usage: keystave-data simulate"), std::string::npos) << args;
  }
  EXPECT_FALSE(file_exists(dir / "s.json"));
}

}  // namespace
}  // namespace ks
