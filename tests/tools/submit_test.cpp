// keystave-data collect and submit, run as the tester would: the service as its own
// process on loopback, a package re-sent with the code on standard input.
#include <gtest/gtest.h>

#include "collect_client.hpp"
#include "run_tool.hpp"
#include "support/files.hpp"
#include "support/json.hpp"
#include "testing/https/loopback_https.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

// The access code the test service accepts; it reaches the tool through standard input, read from
// code.txt, and never appears in the command line.
const std::string kCode = "collect-code-19";

// keystave-data collect on a free loopback port, ended when the test ends.
testing::CollectProcess start_collect(const testing::TempDir& dir,
                                      const testing::TestCertificate& cert) {
  // kCode comes after a blank line and after another code padded with spaces, so the service
  // accepts kCode only if it reads past those lines.
  dir.write("codes.txt", "\n  first-code \n" + kCode + "\n");
  // Each package the service accepts is written under dir/stored, which is where the test later
  // reads the upload back.
  return testing::CollectProcess({"--cert", cert.cert.string(), "--key", cert.key.string(),
                                  "--store", (dir / "stored").string(), "--access-codes",
                                  (dir / "codes.txt").string()});
}

// The fixed submission_id here is the id that the direct create call uses, that the output
// reports, and that names the stored file. The package's current_user is Ana, while the package
// file name says Guest.
const char* const kPackage = R"({
  "submission_id": "0b8f5a8e-2f51-4c1e-9d0e-1f2a3b4c5d6e",
  "schema_version": 1,
  "app_version": "0.1.7-beta",
  "current_user": "Ana",
  "typing_sessions": []
})";

TEST(SubmitTool, ResendsAPackageThroughTheCollectionService) {
  testing::TempDir dir;
  const auto cert = testing::make_test_certificate(dir.path());
  const auto collect = start_collect(dir, cert);
  ASSERT_TRUE(collect.origin().starts_with("https://127.0.0.1:")) << collect.origin();
  // The expected output gives only this file name, not the full temporary path, as the local
  // backup.
  const auto package = dir.write("keystave_submission_Guest_20260101_120000.json", kPackage);
  // Ana is the current user here, so the tool's bookkeeping is expected under profile_stats for
  // Ana.
  dir.write("settings.json", "{\"current_user\": \"Ana\", \"user_profiles\": [\"Ana\"]}");
  const auto code = dir.write("code.txt", kCode + "\n");
  const auto wrong = dir.write("wrong.txt", "nope\n");
  // The paths are single-quoted so they stay one word each even if the temporary folder's path has
  // spaces.
  const std::string args = "submit '" + package.string() + "' --service " + collect.origin() +
                           " --ca-file '" + cert.cert.string() + "'";

  // The second argument is the file fed to standard input. A wrong code gives status 1, and the
  // message shows the size as 0.0 MB because the package is only a few hundred bytes.
  const auto refused = testing::run_keystave_data(args, wrong.string());
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("Online submission setup failed: Invalid access code.\n"
                             "Submission file size: 0.0 MB"),
            std::string::npos)
      << refused.out;

  // An earlier attempt got its URL and never uploaded: the id is not spent by that.
  EXPECT_EQ(testing::CollectClient(collect.port())
                .create("0b8f5a8e-2f51-4c1e-9d0e-1f2a3b4c5d6e", std::string(kPackage).size(), kCode)
                .status,
            200);

  // The second run uses the same arguments and the right code. It succeeds even though the id was
  // already given an upload URL above.
  const auto sent = testing::run_keystave_data(args, code.string());
  EXPECT_EQ(sent.status, 0) << sent.out << sent.err;
  EXPECT_EQ(sent.out,
            "Requesting online upload URL...\n"
            "Upload URL received. Uploading submission package.\n"
            "Upload Complete. Confirming submission...\n"
            "Submission complete. Submission ID: 0b8f5a8e-2f51-4c1e-9d0e-1f2a3b4c5d6e\n"
            "Your KeyStave beta submission was uploaded successfully.\n\nSubmission ID:\n"
            "0b8f5a8e-2f51-4c1e-9d0e-1f2a3b4c5d6e\n\nA local backup was also saved here:\n"
            "keystave_submission_Guest_20260101_120000.json\n");
  // The stored file must match the package byte for byte.
  EXPECT_EQ(dir.read("stored/0b8f5a8e-2f51-4c1e-9d0e-1f2a3b4c5d6e.json"), kPackage);
  // Recorded in the profile's stats, as the submission screen does.
  const auto settings = loads_object(dir.read("settings.json"));
  ASSERT_TRUE(settings);
  EXPECT_EQ((*settings)["profile_stats"]["Ana"]["last_successful_submission_id"],
            "0b8f5a8e-2f51-4c1e-9d0e-1f2a3b4c5d6e");
  // The access code must never be echoed, on either stream.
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
  // Nothing listens on port 9. A plain-http origin, an origin with a path, or a missing package
  // path is a usage error with status 2. A JSON file without the package's fields gives status 1.
  const std::vector<Case> cases = {
      {"submit '" + package.string() + "' --service http://127.0.0.1:9", 2, "https origin"},
      {"submit '" + package.string() + "' --service https://host/path", 2, "https origin"},
      {"submit '" + not_package.string() + "' --service https://127.0.0.1:9", 1,
       "not a submission package"},
      {"submit", 2, "usage"},
  };
  // These refusals are checked on standard error, while the wrong-code refusal above is read from
  // standard output.
  for (const auto& c : cases) {
    const auto r = testing::run_keystave_data(c.args, code.string());
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
  }
}

}  // namespace
}  // namespace ks
