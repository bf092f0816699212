// The online submission against services on loopback over real TLS: the stand-in
// collection service for the whole flow, and bare servers that answer badly.
#include "records/submission_flow.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

#include "collect_service.hpp"
#include "support/clock.hpp"
#include "support/files.hpp"
#include "support/numbers.hpp"
#include "support/pytext.hpp"
#include "testing/https/loopback_https.hpp"
#include "testing/scripted_random.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

// The access code the collection service accepts. The whole-flow test also checks that it never
// reaches the console log.
const std::string kCode = "open-sesame-42";
// Paths of step 1 (asking for an upload URL) and step 3 (confirming the submission); the upload in
// between goes to whatever URL step 1 returns.
const std::string kCreate = "/functions/v1/create-submission-upload";
const std::string kConfirm = "/functions/v1/confirm-submission";

// Each test gets a temporary folder, a certificate made inside it, a fake clock, scripted random
// numbers, and one local package built in SetUp. run sends that package and records every status
// line plus the console log.
struct FlowFixture : ::testing::Test {
  testing::TempDir dir;
  testing::TestCertificate cert = testing::make_test_certificate(dir.path());
  FakeClock clock{1'767'225'600.0};
  ScriptedRandom random;
  Json stats = Json::object();
  Json baselines = Json::object();
  SubmissionPackage package;
  std::vector<std::string> statuses;
  std::ostringstream console;

  void SetUp() override {
    std::filesystem::create_directory(dir / "data");
    // Builds the package for "Guest" from empty stats and baselines at the fake time, with a
    // scripted UUID. The ASSERT stops the test if no package was produced.
    auto out = create_local_submission_package(
        {dir / "data", "Guest", stats, baselines, nullptr, clock.now(), random.uuid4()}, {});
    ASSERT_TRUE(out.package);
    package = *out.package;
  }
  SubmissionFlowResult run(const std::string& origin, std::string ca_file = "",
                           const std::string& code = kCode) {
    // An empty CA file means the fixture's own certificate is trusted. Passing another file lets a
    // test make the server untrusted.
    if (ca_file.empty()) ca_file = cert.cert.string();
    return run_online_submission(
        {origin, ca_file}, package, code,
        {[this](const std::string& s) { statuses.push_back(s); }, console});
  }
  // The suffix that setup failures end with: file bytes divided by 1048576, rounded half-to-even
  // to two places. For example, 2621440 bytes gives 2.5 before formatting.
  std::string size_line() const {
    const double mb =
        round_half_even(static_cast<double>(file_size_or_zero(package.path)) / 1048576.0, 2);
    return "\nSubmission file size: " + format_float(mb) + " MB";
  }
};

TEST_F(FlowFixture, WholeFlowAgainstTheCollectionService) {
  collect::CollectService service(
      {cert.cert.string(), cert.key.string(), dir / "stored", {"other", kCode}, 900.0, nullptr});
  ASSERT_TRUE(service.valid());
  // Binding to port 0 lets the system choose a free port, which bind returns.
  const int port = service.bind("127.0.0.1", 0);
  // ServingThread is given serve to run and stop to end it, so the service runs while this test's
  // requests are made.
  testing::ServingThread serving([&] { return service.serve(); }, [&] { service.stop(); });

  const auto result = run("https://127.0.0.1:" + std::to_string(port));
  EXPECT_TRUE(result.confirmed);
  // The object path is the submission ID plus ".json".
  EXPECT_EQ(result.object_path, package.submission_id + ".json");
  EXPECT_EQ(statuses, (std::vector<std::string>{
                          "Local backup created. Requesting online upload URL...",
                          "Upload URL received. Uploading submission package.",
                          "Upload Complete. Confirming submission...",
                          "Submission complete. Submission ID: " + package.submission_id}));
  // The stored object must be byte-identical to the local package.
  EXPECT_EQ(*read_file(dir / "stored" / (package.submission_id + ".json")),
            *read_file(package.path));
  EXPECT_EQ(console.str().find(kCode), std::string::npos);
}

TEST_F(FlowFixture, CollectionServiceRefusesWrongCodesAndSecondUploads) {
  collect::CollectService service(
      {cert.cert.string(), cert.key.string(), dir / "stored", {kCode}, 900.0, nullptr});
  const int port = service.bind("127.0.0.1", 0);
  testing::ServingThread serving([&] { return service.serve(); }, [&] { service.stop(); });
  const SubmissionService where{"https://127.0.0.1:" + std::to_string(port), cert.cert.string()};

  // A wrong code fails step 1; the failure text carries the service's reason followed by the size
  // suffix.
  run(where.origin, "", "wrong");
  EXPECT_EQ(statuses.back(), "Online submission setup failed: Invalid access code." + size_line());

  // The steps are then called one at a time, so the same signed URL can be reused for a second
  // upload and then altered.
  const auto step1 = request_submission_upload_url(where, package, kCode);
  ASSERT_TRUE(step1.success);
  const std::string url = step1.response["upload_url"];
  EXPECT_TRUE(upload_submission_file_to_signed_url(where, package.path, url).success);
  const auto again = upload_submission_file_to_signed_url(where, package.path, url);
  EXPECT_FALSE(again.success);
  EXPECT_EQ(again.response["error"], "Upload URL already used.");
  // Appending one character to the URL must be rejected as an invalid URL rather than treated as a
  // fresh upload.
  const auto tampered = upload_submission_file_to_signed_url(where, package.path, url + "0");
  EXPECT_EQ(tampered.response["error"], "Invalid upload URL.");
}

// A bare server whose three routes answer as a case says.
struct Answer {
  // By default a route answers 200 with an empty body.
  int status = 200;
  std::string body;
};

struct FaultCase {
  const char* name;
  // create receives the upload URL, which is only known once the server has started on its port.
  // This lets a case point step 1 back at the test's own PUT route.
  std::function<Answer(const std::string& upload_url)> create;
  Answer upload;
  Answer confirm;
  std::string final_status;  // with {SIZE} for the size line
  // Whether the upload route must be reached at least once in this case.
  bool put_expected;
};

TEST_F(FlowFixture, EachStepMapsItsServiceAnswer) {
  // A plain-text server that must never receive anything.
  httplib::Server plain;
  std::atomic<int> plain_requests = 0;
  plain.Put(".*", [&](const httplib::Request&, httplib::Response&) { ++plain_requests; });
  const int plain_port = plain.bind_to_any_port("127.0.0.1");
  testing::ServingThread plain_serving([&] { return plain.listen_after_bind(); },
                                       [&] { plain.stop(); });
  const std::string plain_url = "http://127.0.0.1:" + std::to_string(plain_port) + "/upload";

  auto json = [](const Json& v) { return dumps(v); };
  // Each case sets the answers of the three routes and the last status line expected.
  const std::vector<FaultCase> cases = {
      {"json error",
       [&](auto&) {
         return Answer{503, json({{"error", "Service paused."}})};
       },
       {},
       {},
       "Online submission setup failed: Service paused.{SIZE}",
       false},
      {"text error",
       [&](auto&) {
         return Answer{502, "<html>Bad gateway</html>"};
       },
       {},
       {},
       "Online submission setup failed: <html>Bad gateway</html>{SIZE}",
       false},
      {"error without text",
       [&](auto&) {
         return Answer{400, json({{"detail", "x"}})};
       },
       {},
       {},
       "Online submission setup failed: Unknown error{SIZE}",
       false},
      {"huge body",
       [&](auto&) {
         // 3 << 20 is 3145728 bytes of spaces, over the 1048576-byte limit the message names, so
         // the answer is refused even though its status is 200.
         return Answer{200, std::string(3 << 20, ' ')};
       },
       {},
       {},
       "Online submission setup failed: The service's response is larger than 1048576 "
       "bytes.{SIZE}",
       false},
      {"missing upload url",
       [&](auto&) {
         // A 200 answer without upload_url fails in the upload stage, and that message carries no
         // size suffix.
         return Answer{200, json({{"object_path", "p"}})};
       },
       {},
       {},
       "File upload failed: Missing upload URL.",
       false},
      {"http upload url",
       [&](auto&) {
         // An http upload URL is refused before any request is sent, which the plain server's
         // count confirms.
         return Answer{200, json({{"upload_url", plain_url}})};
       },
       {},
       {},
       "File upload failed: Refusing to upload to a URL that is not https.",
       false},
      {"upload refused",
       [&](auto& url) {
         return Answer{200, json({{"upload_url", url}, {"object_path", "p"}})};
       },
       {413, json({{"error", "Too large."}})},
       {},
       "File upload failed: Too large.",
       true},
      {"confirm refused",
       [&](auto& url) {
         // The upload answers 200 with an empty body; the confirmation then gets 409 with a JSON
         // reason.
         return Answer{200, json({{"upload_url", url}, {"object_path", "p"}})};
       },
       {200, ""},
       {409, json({{"error", "Not found."}})},
       "Upload succeeded, but confirmation failed: Not found.",
       true},
      {"confirm garbage",
       [&](auto& url) {
         // Step 1 names no object_path, and the confirmation answers 200 with text that does not
         // parse as JSON.
         return Answer{200, json({{"upload_url", url}})};
       },
       {200, "stored"},
       {200, "}{"},
       "",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh HTTPS server. The handlers capture upload_url by reference, and it is
    // filled in after start returns the origin, before run sends any request.
    testing::LoopbackHttps https(cert);
    std::atomic<int> puts = 0;
    std::string upload_url, confirm_body;
    https.server().Post(kCreate, [&](const httplib::Request&, httplib::Response& res) {
      const Answer a = c.create(upload_url);
      res.status = a.status;
      res.set_content(a.body, "application/json");
    });
    https.server().Put("/upload", [&](const httplib::Request&, httplib::Response& res) {
      ++puts;
      res.status = c.upload.status;
      if (!c.upload.body.empty()) res.set_content(c.upload.body, "application/json");
    });
    https.server().Post(kConfirm, [&](const httplib::Request& req, httplib::Response& res) {
      confirm_body = req.body;
      res.status = c.confirm.status;
      res.set_content(c.confirm.body, "application/json");
    });
    const std::string origin = https.start();
    upload_url = origin + "/upload";
    statuses.clear();
    const auto result = run(origin);
    EXPECT_FALSE(result.confirmed);
    std::string expected = c.final_status;
    // Swaps the six-character placeholder "{SIZE}" for the size suffix.
    if (const auto at = expected.find("{SIZE}"); at != std::string::npos)
      expected.replace(at, 6, size_line());
    if (std::string(c.name) == "confirm garbage") {
      // A 2xx answer that does not parse is a failure with the reader's reason.
      EXPECT_TRUE(statuses.back().starts_with("Upload succeeded, but confirmation failed: "));
      // The reason uses the wording of Python's json module for text whose first character cannot
      // begin a value.
      EXPECT_NE(statuses.back().find("Expecting value: line 1 column 1 (char 0)"),
                std::string::npos)
          << statuses.back();
      // With no object_path from step 1, the confirmation body sends it as null.
      EXPECT_EQ(Json::parse(confirm_body)["object_path"], nullptr);
    } else {
      EXPECT_EQ(statuses.back(), expected);
    }
    // The upload route is reached exactly in the cases that expect it.
    EXPECT_EQ(puts > 0, c.put_expected);
    // Every failure leaves the local package in place.
    EXPECT_TRUE(file_exists(package.path));
  }
  EXPECT_EQ(plain_requests, 0);
}

// The JSON bodies are compared as exact text, so key order, the ", " and ": " separators and the
// file size all count. There must be no Authorization header, and the upload is sent as
// application/json.
TEST_F(FlowFixture, RequestsCarryTheFactsAndOnlyTheJsonContentType) {
  testing::LoopbackHttps https(cert);
  std::string step1_body, confirm_body, content_type, authorization, put_type;
  std::uint64_t put_size = 0;
  https.server().Post(kCreate, [&](const httplib::Request& req, httplib::Response& res) {
    step1_body = req.body;
    content_type = req.get_header_value("Content-Type");
    authorization = req.get_header_value("Authorization");
    // The upload URL is built from the request's Host header, so it points back at this same
    // server.
    res.set_content(dumps(Json{{"upload_url", "https://" + req.get_header_value("Host") + "/up"},
                               {"object_path", "bucket/x.json"}}),
                    "application/json");
  });
  https.server().Put("/up", [&](const httplib::Request& req, httplib::Response&) {
    put_size = req.body.size();
    put_type = req.get_header_value("Content-Type");
  });  // 200 with an empty body
  https.server().Post(kConfirm, [&](const httplib::Request& req, httplib::Response& res) {
    confirm_body = req.body;
    res.set_content("{}", "application/json");
  });
  const auto result = run(https.start());
  EXPECT_TRUE(result.confirmed);
  const std::string facts = "{\"access_code\": \"" + kCode + "\", \"submission_id\": \"" +
                            package.submission_id +
                            "\", \"schema_version\": 1, \"app_version\": \"0.1.7-beta\", "
                            "\"file_size_bytes\": " +
                            std::to_string(file_size_or_zero(package.path));
  // The confirmation body is step 1's body with object_path added at the end.
  EXPECT_EQ(step1_body, facts + "}");
  EXPECT_EQ(confirm_body, facts + ", \"object_path\": \"bucket/x.json\"}");
  EXPECT_EQ(content_type, "application/json");
  EXPECT_EQ(put_type, "application/json");
  EXPECT_EQ(authorization, "");
  EXPECT_EQ(put_size, file_size_or_zero(package.path));
  EXPECT_EQ(result.object_path, "bucket/x.json");  // step 1's, as step 3 named none
  // The upload's outcome is logged in Python dict notation.
  EXPECT_NE(console.str().find("Upload response: {'status': 200}"), std::string::npos);
}

TEST_F(FlowFixture, RedirectsToPlainHttpAreNotFollowed) {
  httplib::Server plain;
  std::atomic<int> plain_requests = 0;
  plain.Put(".*", [&](const httplib::Request&, httplib::Response&) { ++plain_requests; });
  const int plain_port = plain.bind_to_any_port("127.0.0.1");
  testing::ServingThread plain_serving([&] { return plain.listen_after_bind(); },
                                       [&] { plain.stop(); });
  testing::LoopbackHttps https(cert);
  https.server().Post(kCreate, [&](const httplib::Request& req, httplib::Response& res) {
    res.set_content(dumps(Json{{"upload_url", "https://" + req.get_header_value("Host") + "/up"}}),
                    "application/json");
  });
  https.server().Put("/up", [&](const httplib::Request&, httplib::Response& res) {
    // A 307 from the HTTPS upload route points at the plain server. It must not be followed, so
    // the package never leaves over plain HTTP.
    res.set_redirect("http://127.0.0.1:" + std::to_string(plain_port) + "/stolen", 307);
  });
  run(https.start());
  EXPECT_EQ(statuses.back(),
            "File upload failed: Refusing to follow a redirect to a URL that is not https.");
  EXPECT_EQ(plain_requests, 0);
}

// The origin of a second loopback service under another host name the certificate holds.
std::string as_localhost(const std::string& origin) {
  return "https://localhost" + origin.substr(std::string("https://127.0.0.1").size());
}

struct RedirectCase {
  const char* name;
  bool step1_elsewhere;   // step 1 answers 307 to the other host's create path
  bool step1_same;        // step 1 answers 307 to another path of its own origin
  bool upload_elsewhere;  // the upload host answers 307 to the other host
  bool upload_same;       // the upload host answers 307 to another path of its own origin
  const char* final_status;
  bool package_reaches_upload_host;
};

// The access code travels in step 1's body and the package in step 2's: a redirect may
// move either only within the origin the exchange began at.
TEST_F(FlowFixture, RedirectsStayWithinTheOriginOfEachExchange) {
  // An empty final_status means the flow is expected to succeed.
  const std::vector<RedirectCase> cases = {
      {"step 1 within its origin", false, true, false, false, "", true},
      {"step 1 to another host", true, false, false, false,
       "Online submission setup failed: Refusing to follow a redirect to another host: "
       "localhost{SIZE}",
       false},
      {"upload within the upload host", false, false, false, true, "", true},
      {"upload host to yet another host", false, false, true, false,
       "File upload failed: Refusing to follow a redirect to another host: localhost", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The service, the upload host it names, and a stranger that must get nothing.
    testing::LoopbackHttps service(cert), uploads(cert), stranger(cert);
    std::atomic<int> stranger_requests = 0;
    std::string step1_body, stored;
    stranger.server().Post(
        ".*", [&](const httplib::Request&, httplib::Response&) { ++stranger_requests; });
    stranger.server().Put(
        ".*", [&](const httplib::Request&, httplib::Response&) { ++stranger_requests; });
    // The stranger is addressed as localhost, so a redirect to it counts as a move to another
    // host.
    const std::string stranger_origin = as_localhost(stranger.start());
    std::string upload_origin;
    service.server().Post(kCreate, [&](const httplib::Request& req, httplib::Response& res) {
      if (c.step1_elsewhere) return res.set_redirect(stranger_origin + kCreate, 307);
      // A relative redirect stays on the service's own origin and is allowed to carry the access
      // code on.
      if (c.step1_same) return res.set_redirect(kCreate + "-moved", 307);
      step1_body = req.body;
      res.set_content(dumps(Json{{"upload_url", upload_origin + "/up"}}), "application/json");
    });
    service.server().Post(
        kCreate + "-moved", [&](const httplib::Request& req, httplib::Response& res) {
          step1_body = req.body;
          res.set_content(dumps(Json{{"upload_url", upload_origin + "/up"}}), "application/json");
        });
    service.server().Post(kConfirm, [&](const httplib::Request&, httplib::Response& res) {
      res.set_content("{}", "application/json");
    });
    uploads.server().Put("/up", [&](const httplib::Request& req, httplib::Response& res) {
      if (c.upload_elsewhere) return res.set_redirect(stranger_origin + "/stolen", 307);
      if (c.upload_same) return res.set_redirect("/up-moved", 307);
      stored = req.body;
    });
    uploads.server().Put(
        "/up-moved", [&](const httplib::Request& req, httplib::Response&) { stored = req.body; });
    // Set before the service starts, and read by the handlers only when requests arrive.
    upload_origin = uploads.start();
    statuses.clear();
    const auto result = run(service.start());

    std::string expected = c.final_status;
    if (const auto at = expected.find("{SIZE}"); at != std::string::npos)
      expected.replace(at, 6, size_line());
    if (expected.empty()) {
      EXPECT_TRUE(result.confirmed) << statuses.back();
      // The access code reached whichever step 1 handler finally answered.
      EXPECT_NE(step1_body.find(kCode), std::string::npos);
    } else {
      EXPECT_FALSE(result.confirmed);
      EXPECT_EQ(statuses.back(), expected);
    }
    // The package arrives at the upload host exactly in the cases marked for it, and never goes to
    // the stranger.
    EXPECT_EQ(stored == *read_file(package.path), c.package_reaches_upload_host);
    EXPECT_EQ(stranger_requests, 0);
  }
}

// A service that answers, but never finishes answering, is cut off by the whole
// exchange's deadline, not only by a wait for data; so is an upload that never completes.
TEST_F(FlowFixture, AnExchangeEndsByItsDeadlineEvenWhileDataTrickles) {
  std::atomic<bool> released = false;
  // Keeps a hung upload handler waiting up to 200 × 50 ms (10 s), or until released, so it can end
  // once the test is done.
  const auto hold = [&released] {
    for (int i = 0; i < 200 && !released; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  };
  struct Case {
    const char* name;
    bool trickle_step1;
    const char* status_start;
  };
  for (const Case c : {Case{"step 1 trickles", true, "Online submission setup failed: Timeout"},
                       Case{"upload hangs", false, "File upload failed: Timeout"}}) {
    SCOPED_TRACE(c.name);
    released = false;
    testing::LoopbackHttps https(cert);
    https.server().Post(kCreate, [&](const httplib::Request& req, httplib::Response& res) {
      if (!c.trickle_step1) {
        res.set_content(
            dumps(Json{{"upload_url", "https://" + req.get_header_value("Host") + "/up"}}),
            "application/json");
        return;
      }
      // Writes one space every 50 ms until released. Data keeps arriving, so only a deadline on
      // the whole exchange can end step 1.
      res.set_chunked_content_provider("application/json",
                                       [&](std::size_t, httplib::DataSink& sink) {
                                         std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                         sink.write(" ", 1);
                                         return !released.load();
                                       });
    });
    https.server().Put("/up", [&](const httplib::Request&, httplib::Response&) { hold(); });
    SubmissionService where{https.start(), cert.cert.string()};
    where.limits = {.json_exchange_seconds = 1.0,
                    .upload_allowance_seconds = 1.0,
                    .upload_min_bytes_per_second = 1e12};
    statuses.clear();
    const auto result = run_online_submission(
        where, package, kCode, {[this](const std::string& s) { statuses.push_back(s); }, console});
    // Releasing after the run lets the server handlers return before the server is torn down.
    released = true;
    EXPECT_FALSE(result.confirmed);
    EXPECT_TRUE(statuses.back().starts_with(c.status_start)) << statuses.back();
  }
}

// A whole error page as the answer: the status line shows its head, the console all of it.
TEST_F(FlowFixture, LongErrorTextIsCutOnTheStatusLineAndWholeOnTheConsole) {
  struct Case {
    const char* name;
    std::string body;
    std::size_t shown;  // characters of the body on the status line
  };
  std::string lines;
  for (int i = 0; i < 50; ++i) lines += "line " + std::to_string(i) + "\n";
  const std::vector<Case> cases = {
      {"a megabyte of text", std::string(1 << 20, 'x'), 300},
      {"many short lines", lines, lines.find("line 4") - 1},
      {"a short text", "Service paused.", 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::LoopbackHttps https(cert);
    https.server().Post(kCreate, [&](const httplib::Request&, httplib::Response& res) {
      res.status = 502;
      res.set_content(c.body, "text/html");
    });
    statuses.clear();
    // The console is cleared so each case's log is checked on its own.
    console.str("");
    run(https.start());
    const std::string prefix = "Online submission setup failed: ";
    ASSERT_TRUE(statuses.back().starts_with(prefix + c.body.substr(0, c.shown)));
    const std::string rest = statuses.back().substr(prefix.size() + c.shown);
    // Text short enough to show whole gets only the size suffix; longer text ends with an ellipsis
    // and a note pointing to the console.
    if (c.shown == c.body.size()) {
      EXPECT_EQ(rest, size_line());
    } else {
      EXPECT_EQ(rest, "\u2026 (cut short; the whole text is on the console)" + size_line());
      EXPECT_LT(statuses.back().size(), 450u);  // a few hundred characters
    }
    // The console's line holds the body whole (as the response's text).
    EXPECT_NE(console.str().find(py_repr(Json(c.body))), std::string::npos);
  }
}

TEST_F(FlowFixture, NoServiceOrAnUntrustedOneFailsStepOne) {
  // Nothing listens on the port, so step 1 cannot connect. The two statuses are the local-backup
  // line and the failure.
  run("https://127.0.0.1:" + std::to_string(testing::unused_loopback_port()));
  ASSERT_EQ(statuses.size(), 2u);
  EXPECT_TRUE(statuses.back().starts_with("Online submission setup failed: Couldn't connect"))
      << statuses.back();
  EXPECT_TRUE(statuses.back().ends_with(size_line()));
  EXPECT_TRUE(file_exists(package.path));

  testing::TempDir other;
  const auto stranger = testing::make_test_certificate(other.path());
  testing::LoopbackHttps https(cert);
  std::atomic<int> requests = 0;
  https.server().Post(kCreate, [&](const httplib::Request&, httplib::Response&) { ++requests; });
  statuses.clear();
  // The server presents the fixture's certificate while the client trusts a different one. The TLS
  // handshake fails, so the request handler is never reached.
  run(https.start(), stranger.cert.string());
  EXPECT_TRUE(statuses.back().starts_with("Online submission setup failed: SSL"))
      << statuses.back();
  EXPECT_EQ(requests, 0);
}

TEST_F(FlowFixture, CancelledUploadStopsTheFlow) {
  testing::LoopbackHttps https(cert);
  https.server().Post(kCreate, [&](const httplib::Request& req, httplib::Response& res) {
    res.set_content(dumps(Json{{"upload_url", "https://" + req.get_header_value("Host") + "/up"}}),
                    "application/json");
  });
  const std::string origin = https.start();
  std::atomic<bool> cancel = false;
  SubmissionFlowHooks hooks{[&](const std::string& s) {
                              statuses.push_back(s);
                              // Cancellation is switched on as soon as step 1 has succeeded.
                              if (s.starts_with("Upload URL received")) cancel = true;
                            },
                            console};
  // The upload polls this hook; once it returns true the flow ends with "Cancelled." and makes no
  // confirmation.
  hooks.transfer.cancelled = [&] { return cancel.load(); };
  const auto result = run_online_submission({origin, cert.cert.string()}, package, kCode, hooks);
  EXPECT_FALSE(result.confirmed);
  EXPECT_EQ(statuses.back(), "File upload failed: Cancelled.");
}

}  // namespace
}  // namespace ks
