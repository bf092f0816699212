// keystave-data collect and submit, run as the tester would: the service as its own
// process on loopback, a package re-sent with the code on standard input.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "run_tool.hpp"
#include "support/files.hpp"
#include "support/json.hpp"
#include "testing/https/loopback_https.hpp"
#include "testing/temp_dir.hpp"

extern char** environ;

namespace ks {
namespace {

const std::string kCode = "collect-code-19";

// keystave-data collect on a free loopback port, ended when the test ends.
class CollectProcess {
 public:
  CollectProcess(const testing::TempDir& dir, const testing::TestCertificate& cert) {
    dir.write("codes.txt", "\n  first-code \n" + kCode + "\n");
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string tool = KEYSTAVE_TOOLS_DIR "/keystave-data";
    std::vector<std::string> args = {tool,
                                     "collect",
                                     "--listen",
                                     "127.0.0.1:0",
                                     "--cert",
                                     cert.cert.string(),
                                     "--key",
                                     cert.key.string(),
                                     "--dir",
                                     (dir / "stored").string(),
                                     "--access-codes",
                                     (dir / "codes.txt").string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn(&pid_, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::FILE* lines = ::fdopen(out[0], "r");
    char line[256] = {0};
    if (std::fgets(line, sizeof line, lines)) origin_ = std::string(line).substr(13);
    std::fclose(lines);
    while (!origin_.empty() && origin_.back() == '\n') origin_.pop_back();
  }
  ~CollectProcess() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  const std::string& origin() const { return origin_; }  // "https://127.0.0.1:PORT"

 private:
  pid_t pid_ = -1;
  std::string origin_;
};

const char* const kPackage = R"({
  "submission_id": "0b8f5a8e-2f51-4c1e-9d0e-1f2a3b4c5d6e",
  "schema_version": 1,
  "app_version": "0.1.7-beta",
  "typing_sessions": []
})";

TEST(SubmitTool, ResendsAPackageThroughTheCollectionService) {
  testing::TempDir dir;
  const auto cert = testing::make_test_certificate(dir.path());
  CollectProcess collect(dir, cert);
  ASSERT_TRUE(collect.origin().starts_with("https://127.0.0.1:")) << collect.origin();
  const auto package = dir.write("keystave_submission_Guest_20260101_120000.json", kPackage);
  const auto code = dir.write("code.txt", kCode + "\n");
  const auto wrong = dir.write("wrong.txt", "nope\n");
  const std::string args = "submit '" + package.string() + "' --service " + collect.origin() +
                           " --ca-file '" + cert.cert.string() + "'";

  const auto refused = testing::run_keystave_data(args, wrong.string());
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("Online submission setup failed: Invalid access code.\n"
                             "Submission file size: 0.0 MB"),
            std::string::npos)
      << refused.out;

  const auto sent = testing::run_keystave_data(args, code.string());
  EXPECT_EQ(sent.status, 0) << sent.out << sent.err;
  EXPECT_EQ(sent.out,
            "Local backup created. Requesting online upload URL...\n"
            "Upload URL received. Uploading submission package.\n"
            "Upload Complete. Confirming submission...\n"
            "Submission complete. Submission ID: 0b8f5a8e-2f51-4c1e-9d0e-1f2a3b4c5d6e\n"
            "Your KeyStave beta submission was uploaded successfully.\n\nSubmission ID:\n"
            "0b8f5a8e-2f51-4c1e-9d0e-1f2a3b4c5d6e\n\nA local backup was also saved here:\n"
            "keystave_submission_Guest_20260101_120000.json\n");
  EXPECT_EQ(dir.read("stored/0b8f5a8e-2f51-4c1e-9d0e-1f2a3b4c5d6e.json"), kPackage);
  EXPECT_EQ((sent.out + sent.err).find(kCode), std::string::npos);
}

TEST(SubmitTool, RefusesWhatItCannotSendSafely) {
  testing::TempDir dir;
  const auto package = dir.write("p.json", kPackage);
  const auto not_package = dir.write("q.json", "{\"typing_sessions\": []}");
  const auto code = dir.write("code.txt", kCode + "\n");
  struct Case {
    std::string args;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"submit '" + package.string() + "' --service http://127.0.0.1:9", 2, "https origin"},
      {"submit '" + package.string() + "' --service https://host/path", 2, "https origin"},
      {"submit '" + not_package.string() + "' --service https://127.0.0.1:9", 1,
       "not a submission package"},
      {"submit", 2, "usage"},
  };
  for (const auto& c : cases) {
    const auto r = testing::run_keystave_data(c.args, code.string());
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
  }
}

}  // namespace
}  // namespace ks
