// What every keystave-data subcommand shares: one reading of its arguments, and an
// exit status that tells when the output never arrived.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "run_tool.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

// One bad command line, and a piece of text its error output must contain.
struct Refusal {
  std::string args;
  std::string says;
};

TEST(ToolArguments, EverySubcommandRefusesWhatItDoesNotTake) {
  testing::TempDir dir;
  const std::string file = dir.write("s.json", "{\"user\": \"Guest\"}\n").string();
  const Refusal cases[] = {
      {"summary " + file + " --bogus 1", "unknown option --bogus"},
      {"summary " + file + " --user", "option --user needs a value (NAME)"},
      {"summary " + file + " --user --bogus", "option --user needs a value (NAME)"},
      {"summary " + file + " --user Ann --user Bob", "option --user given twice"},
      {"summary", "missing SESSIONS_FILE"},
      {"summary " + file + " extra", "unexpected argument extra"},
      {"replay " + file + " --user", "option --user needs a value (NAME)"},
      {"replay " + file + " --bogus", "unknown option --bogus"},
      {"fmt --indent 3x", "--indent takes a whole number"},
      {"fmt --indent", "option --indent needs a value (N)"},
      {"fmt --indent -1", "--indent takes a whole number"},
      {"fmt stray", "unexpected argument stray"},
      {"simulate --sentences 2", "option --out is required"},
      {"simulate --out " + file + " --append=yes", "option --append takes no value"},
  };
  // Each refusal must exit with status 2, name the problem on stderr, and print nothing to stdout.
  for (const auto& [args, says] : cases) {
    const auto result = testing::run_keystave_data(args);
    EXPECT_EQ(result.status, 2) << args;
    EXPECT_NE(result.err.find(says), std::string::npos) << args << "\n" << result.err;
    EXPECT_TRUE(result.out.empty()) << args;
  }
  // The same option written as --user=NAME is accepted, which shows the refusals come from the
  // arguments rather than the file.
  const auto fine = testing::run_keystave_data("summary " + file + " --user=Guest");
  EXPECT_EQ(fine.status, 0) << fine.err;
}

// Output lost to a full device or a closed stdout is a failure, never a success.
TEST(ToolArguments, LostOutputExitsWithOneAndSaysSo) {
  testing::TempDir dir;
  const std::string file = dir.write("s.json", "{\"user\": \"Guest\"}\n").string();
  const std::string in = dir.write("in.jsonl", "[1, 2]\n").string();
  const std::string tool = std::string(KEYSTAVE_TOOLS_DIR) + "/keystave-data";
  const std::string err = (dir / "err").string();
  // Each of these produces output, and each runs twice: once with stdout on /dev/full, where every
  // write fails, and once with stdout closed by >&-. std::system runs the line through the shell,
  // so these redirections apply to the tool.
  for (const std::string& args : {std::string("--help"), "summary " + file, "replay " + file, "fmt < " + in}) {
    for (const char* lose : {" > /dev/full", " >&-"}) {
      const std::string command = tool + " " + args + lose + " 2> " + err;
      const int raw = std::system(command.c_str());
      // Rules out death by a signal such as SIGPIPE before the exit status is checked.
      ASSERT_TRUE(WIFEXITED(raw)) << command;
      EXPECT_EQ(WEXITSTATUS(raw), 1) << command;
      EXPECT_NE(dir.read("err").find("keystave-data: could not write the output"),
                std::string::npos)
          << command;
    }
  }
}

// A line nested tens of thousands deep is one unreadable line to every tool.
TEST(ToolArguments, DeeplyNestedLinesAreSkippedNotFatal) {
  testing::TempDir dir;
  // 60000 opening brackets followed by 60000 closing ones form a balanced but extremely deep first
  // line; the second line is an ordinary session.
  const std::string deep = "{\"x\": " + std::string(60000, '[') + std::string(60000, ']') + "}";
  const std::string file =
      dir.write("s.json", deep + "\n{\"user\": \"Guest\", \"session_duration\": 30}\n").string();
  const auto summary = testing::run_keystave_data("summary " + file);
  EXPECT_EQ(summary.status, 0) << summary.err;
  // Only the second line is counted, so the deep line was skipped, not fatal.
  EXPECT_NE(summary.out.find("\"session_count\": 1"), std::string::npos) << summary.out;
  EXPECT_EQ(testing::run_keystave_data("replay " + file).status, 0);
  const auto fmt = testing::run_keystave_data("fmt", file);
  // fmt reports the deep line with status 1 but still writes the readable line unchanged.
  EXPECT_EQ(fmt.status, 1);
  EXPECT_NE(fmt.err.find("line 1: not valid JSON"), std::string::npos);
  EXPECT_EQ(fmt.out, "{\"user\": \"Guest\", \"session_duration\": 30}\n");
}

}  // namespace
}  // namespace ks
