// keystave-data simulate: the lesson flow typed by a simulated typist, checked against
// an independent recomputation of every record it wrote.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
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
  const auto run = testing::run_keystave_data(
      "simulate --out " + out.string() + " --debug-log " + (dir / "events.jsonl").string() +
      " --sentences 12 --user Ann --seed 3 --wpm 50 --error-rate 0.15 --slow th:0.4,ER:0.3");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("simulated 12 sentences, 12 records"), std::string::npos) << run.out;
  // The run's own settings and state stayed in its private folder.
  EXPECT_EQ(testing::list_folder(dir.path()),
            (std::vector<std::string>{"events.jsonl", "typing_sessions.json"}));
  const std::vector<Json> events = json_lines(read_file(dir / "events.jsonl").value_or(""));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front()["event_type"], "app_started");
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const Json& e) { return e["event_type"] == "typing_session_saved"; }),
            12);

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
  const auto run = testing::run_keystave_data(
      "simulate --out " + out.string() + " --debug-log " + (dir / "events.jsonl").string() +
      " --baseline --sentences 3 --user Bo --seed 5 --error-rate 0.1");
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

  // The adaptive start came between the prompts and the sentences.
  std::vector<std::string> types;
  for (const Json& e : json_lines(read_file(dir / "events.jsonl").value_or("")))
    if (e["event_type"] == "gapp_plan_used" || e["event_type"] == "typing_session_saved")
      types.push_back(e["event_type"]);
  EXPECT_EQ(types, (std::vector<std::string>{"typing_session_saved", "typing_session_saved",
                                             "typing_session_saved", "gapp_plan_used",
                                             "typing_session_saved", "typing_session_saved",
                                             "typing_session_saved"}));

  expect_replay_agrees(out, "Bo", records);
}

TEST(SimulateTool, AnExistingFileIsAddedToOnlyWhenAskedAndNeverReplaced) {
  testing::TempDir dir;
  const auto out = dir / "sim.jsonl";
  const auto run = testing::run_keystave_data("simulate --out " + out.string() + " --sentences 2");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string first = read_file(out).value_or("");
  EXPECT_EQ(json_lines(first).size(), 2u);

  const auto refused =
      testing::run_keystave_data("simulate --out " + out.string() + " --sentences 1");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("already exists (--append adds to it)"), std::string::npos)
      << refused.err;
  EXPECT_EQ(read_file(out), first);

  // --append adds whole records, and the run reads the earlier ones as its history.
  const auto added =
      testing::run_keystave_data("simulate --append --out " + out.string() + " --sentences 1");
  ASSERT_EQ(added.status, 0) << added.err;
  const std::string both = read_file(out).value_or("");
  EXPECT_EQ(both.substr(0, first.size()), first);
  const auto records = json_lines(both);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[2]["pattern_history"]["historical_session_count"], 2);
  EXPECT_EQ(testing::list_folder(dir.path()), std::vector<std::string>{"sim.jsonl"});
}

// A FIFO or device given as --out is neither renamed nor read; an existing debug-log
// name is refused before anything runs.
TEST(SimulateTool, RefusesWhatIsNotARegularFileOrANewName) {
  testing::TempDir dir;
  const auto fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto to_fifo =
      testing::run_keystave_data("simulate --append --out " + fifo.string() + " --sentences 1");
  EXPECT_EQ(to_fifo.status, 1);
  EXPECT_NE(to_fifo.err.find("not a regular file"), std::string::npos) << to_fifo.err;
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  dir.write("events.jsonl", "kept");
  const auto log_exists =
      testing::run_keystave_data("simulate --out " + (dir / "new.jsonl").string() +
                                 " --debug-log " + (dir / "events.jsonl").string());
  EXPECT_EQ(log_exists.status, 1);
  EXPECT_EQ(dir.read("events.jsonl"), "kept");
  EXPECT_FALSE(file_exists(dir / "new.jsonl"));
}

// Stopped mid-run, the tool leaves --out exactly as it was and its private folder gone.
TEST(SimulateTool, AnInterruptedRunLeavesTheOutputAsItWas) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir / "tmp");
  const auto out = dir / "sim.jsonl";
  const std::string before = "{\"user\": \"Guest\"}\n";
  dir.write("sim.jsonl", before);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
    const int null_fd = ::open("/dev/null", O_WRONLY);
    ::dup2(null_fd, 1);
    ::dup2(null_fd, 2);
    const std::string tool = std::string(KEYSTAVE_TOOLS_DIR) + "/keystave-data";
    ::execl(tool.c_str(), tool.c_str(), "simulate", "--append", "--out", out.c_str(), "--sentences",
            "100000", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Once its private folder exists the run is under way.
  int status = 0;
  while (testing::list_folder(dir / "tmp").empty()) {
    if (::waitpid(child, &status, WNOHANG) == child) FAIL() << "the run ended before it began";
    ::usleep(1000);
  }
  ::kill(child, SIGTERM);
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_EQ(dir.read("sim.jsonl"), before);
  EXPECT_TRUE(testing::list_folder(dir / "tmp").empty());
}

TEST(SimulateTool, BadArgumentsAreRefusedWithTheUsage) {
  testing::TempDir dir;
  const std::string out = " --out " + (dir / "s.json").string();
  for (const std::string& args :
       {std::string("simulate"), "simulate" + out + " --sentences 0",
        "simulate" + out + " --wpm fast", "simulate" + out + " --error-rate 1",
        "simulate" + out + " --slow th", "simulate" + out + " --slow th:-1",
        "simulate" + out + " --speed 3", "simulate" + out + " --user",
        "simulate" + out + " --seed 1e30", "simulate" + out + " --sentences 1e30",
        "simulate" + out + " --seed nan", "simulate" + out + " --sentences nan",
        "simulate" + out + " --wpm nan", "simulate" + out + " --wpm inf",
        "simulate" + out + " --slow th:inf", "simulate" + out + " --error-rate -nan",
        "simulate" + out + " --sentences 1e400"}) {
    const auto result = testing::run_keystave_data(args);
    EXPECT_EQ(result.status, 2) << args;
    EXPECT_NE(result.err.find("keystave-data simulate: "), std::string::npos) << args;
  }
  EXPECT_FALSE(file_exists(dir / "s.json"));
}

}  // namespace
}  // namespace ks
