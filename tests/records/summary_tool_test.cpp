// keystave-data summary must print exactly what the app's own functions give.
#include <gtest/gtest.h>

#include <cstdio>

#include "records/session_scan_table.hpp"
#include "records/summary_performance.hpp"
#include "support/random.hpp"
#include "testing/session_records.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

// Exit code and the tool's combined standard output and error.
struct ToolRun {
  int status;
  std::string out;
};

// Runs the built keystave-data tool with its summary command through the shell, so callers quote
// paths and names themselves. A missing binary is recorded as a failure, but the run still goes
// ahead.
ToolRun run_tool(const std::string& args) {
  const std::string tool = std::string(KEYSTAVE_TOOLS_DIR) + "/keystave-data";
  if (!std::filesystem::exists(tool)) ADD_FAILURE() << "build keystave-data first: " << tool;
  std::FILE* pipe = ::popen((tool + " summary " + args + " 2>&1").c_str(), "r");
  std::string out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  const int status = ::pclose(pipe);
  // pclose gives a wait status; WEXITSTATUS takes the exit code from it.
  return {WEXITSTATUS(status), out};
}

TEST(SummaryTool, AgreesWithTheSummaryFunctions) {
  testing::TempDir dir;
  SeededRandom random(9);
  std::string text;
  // Every third record (i = 0, 3, 6, 9) belongs to Guest and the rest to a non-ASCII name. Each
  // record is followed by a line that is not JSON, which both readers must skip alike.
  for (int i = 0; i < 12; ++i)
    text += testing::realistic_session_record(random, i % 3 ? "Zo\xc3\xab" : "Guest", 1.7e9 + i)
                .line() +
            "\nnot json\n";
  const auto file = dir.write("sessions.jsonl", text);
  forget_session_tables();
  for (const std::string user : {"Guest", "Zo\xc3\xab"}) {
    const Json expected = get_performance_summary_from_file(file, user);
    std::string args = "'";
    args.append(file.string()).append("'");
    // Guest is asked for by giving no --user, so the tool's default user must agree with the
    // library's Guest.
    if (user != "Guest") args.append(" --user '").append(user).append("'");
    const ToolRun run = run_tool(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, dumps(expected) + "\n" + format_performance_summary(expected) + "\n");
  }
}

// Records whose user is not a text, a lone surrogate, a byte-order mark and non-finite
// numbers: the tool and the library read them alike, by the common reading rule.
TEST(SummaryTool, AgreesOnTheReadingRulesEdges) {
  testing::TempDir dir;
  const auto file = dir.write("sessions.jsonl",
                              "{\"user\": null, \"session_duration\": 10}\n"
                              "{\"user\": 7, \"session_duration\": 10}\n"
                              "{\"user\": \"Ann\\ud800\", \"session_duration\": 10}\n"
                              "\xef\xbb\xbf{\"user\": \"Guest\", \"session_duration\": 10}\n"
                              "{\"session_duration\": 20, \"keystrokes\": [NaN, Infinity]}\n"
                              "{\"user\": \"Guest\", \"session_duration\": Infinity}\n");
  forget_session_tables();
  // Guest has 2 sessions and 20 testing seconds: the record without a user gives 20 s, and the one
  // with an Infinity duration adds none. Users "null" and "7" given as texts match no record,
  // since those records' users are not texts.
  const std::pair<const char*, long long> counts[] = {{"Guest", 2}, {"null", 0}, {"7", 0}};
  for (const auto& [user, count] : counts) {
    const Json expected = get_performance_summary_from_file(file, user);
    EXPECT_EQ(expected["session_count"], count) << user;
    const ToolRun run = run_tool("'" + file.string() + "' --user " + user);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, dumps(expected) + "\n" + format_performance_summary(expected) + "\n");
  }
  // The escaped lone surrogate is matched by the three raw bytes the reader makes of it.
  EXPECT_EQ(get_performance_summary_from_file(file, "Ann\xed\xa0\x80")["session_count"], 1);
  EXPECT_EQ(get_performance_summary_from_file(file, "Guest")["total_testing_seconds"], 20);
}

// A missing file exits with 1, and a call without a file argument exits with 2.
TEST(SummaryTool, MissingFileOrArgumentIsAnError) {
  EXPECT_EQ(run_tool("/nonexistent/typing_sessions.json").status, 1);
  EXPECT_EQ(run_tool("").status, 2);
}

}  // namespace
}  // namespace ks
