// The collection service on a folder and SQLite, run in-process on loopback with a
// scripted clock: the exchanges, and each way an earlier service could be misused.
#include "collect_service.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "access_codes.hpp"
#include "collect_client.hpp"
#include "run_tool.hpp"
#include "submission_db.hpp"
#include "support/files.hpp"
#include "testing/https/loopback_https.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

// The one code the service takes from its options when it starts.
const std::string kCode = "collect-code-19";
const std::string kId = "0b8f5a8e-2f51-4c1e-9d0e-1f2a3b4c5d6e";
const std::string kOtherId = "1c9f5a8e-2f51-4c1e-9d0e-1f2a3b4c5d6f";

// Each test starts a service in SetUp on a fresh folder and certificate; a test changes
// public_origin or tweak and then calls restart(), since start() reads both each time it runs.
class CollectFixture : public ::testing::Test {
 protected:
  testing::TempDir dir;
  testing::TestCertificate cert = testing::make_test_certificate(dir.path());
  // The service's clock is this value, read through the lambda in start(), so tests move time
  // forward by adding seconds instead of waiting.
  std::atomic<double> clock{1767225600.0};
  // The service writes its log lines here, and tests search them for messages.
  std::ostringstream log;
  std::string public_origin;
  // Applied to the options after the defaults and before the service is built; it stays set across
  // restarts within one test.
  std::function<void(collect::CollectOptions&)> tweak;
  std::unique_ptr<collect::CollectService> service;
  std::unique_ptr<testing::ServingThread> serving;
  int port = 0;

  void SetUp() override { start(); }
  void TearDown() override { stop(); }

  void start() {
    // 900.0 is the upload URL's lifetime in seconds, as the expiry test shows: a PUT 901 seconds
    // after the create is refused as expired.
    collect::CollectOptions o{
        cert.cert.string(), cert.key.string(), dir / "store", {kCode}, 900.0, [this] {
          return clock.load();
        }};
    o.public_origin = public_origin;
    o.log = &log;
    if (tweak) tweak(o);
    service = std::make_unique<collect::CollectService>(std::move(o));
    // Port 0 lets the system choose a free port; bind returns the one chosen, and each restart may
    // get another.
    port = service->bind("127.0.0.1", 0);
    // ServingThread runs serve() and is given stop() as the way to end it.
    serving = std::make_unique<testing::ServingThread>([this] { return service->serve(); },
                                                       [this] { service->stop(); });
    // A stop before serving has begun would be missed.
    while (!service->serving()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void stop() {
    // The serving thread goes first, so serve() has ended before the service it runs is destroyed.
    serving.reset();
    service.reset();
  }
  void restart() {
    stop();
    start();
  }
  // A new client on each call, built with the port alone.
  testing::CollectClient client() { return testing::CollectClient(port); }
  std::string stored(const std::string& id) {
    return read_file(dir / "store" / (id + ".json")).value_or("<none>");
  }
  collect::Submission row(const std::string& id) {
    // Opens the SQLite file afresh on each call, so it sees what the service has written so far;
    // the row must exist, since find's result is dereferenced.
    return *collect::SubmissionDb::open((dir / "store" / "collect.sqlite3").string())->find(id);
  }
  // Records a failure when the create is not answered 200 and then returns an empty URL.
  std::string upload_url(const std::string& id, std::size_t size) {
    const auto r = client().create(id, size, kCode);
    EXPECT_EQ(r.status, 200) << r.raw;
    return r.body.value("upload_url", "");
  }
};

TEST_F(CollectFixture, StoresConfirmsAndAnswersAConfirmationAgainTheSameWay) {
  const std::string package(100000, 'p');
  const std::string url = upload_url(kId, package.size());
  // A URL has the form origin/upload/ID?token=.
  EXPECT_TRUE(url.starts_with(client().origin() + "/upload/" + kId + "?token=")) << url;
  // Confirming before anything was uploaded is 404, and the row stays issued.
  EXPECT_EQ(client().confirm(kId, package.size(), kCode).status, 404);
  EXPECT_EQ(row(kId).state, "issued");
  EXPECT_EQ(client().put(url, package).status, 200);
  // A size that differs from the stored bytes by even one is 400.
  EXPECT_EQ(client().confirm(kId, package.size() + 1, kCode).status, 400);
  const auto first = client().confirm(kId, package.size(), kCode);
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body, (Json{{"status", "confirmed"}, {"object_path", kId + ".json"}}));
  const double confirmed_at = row(kId).confirmed_at.value();
  // Five seconds later the same confirmation gives the same body, and confirmed_at does not move.
  clock = clock + 5;
  EXPECT_EQ(client().confirm(kId, package.size(), kCode).body, first.body);
  EXPECT_EQ(row(kId).confirmed_at, confirmed_at);
  EXPECT_EQ(stored(kId), package);
  // A wrong code is 401 even for a submission that is already confirmed.
  EXPECT_EQ(client().confirm(kId, package.size(), "wrong").status, 401);
}

// Bodies are judged by their headers: nothing that is not a streamed upload is read
// beyond a few kB, and no request is answered without a JSON error.
TEST_F(CollectFixture, RefusesOversizedAndMalformedRequestsBeforeReadingTheirBodies) {
  const std::string create = "/functions/v1/create-submission-upload";
  // Each raw request is sent as written, with the status its headers alone must earn: 300000000
  // bytes is too large, "5x" is no number, chunked or missing lengths are refused, and "[1, 2]\n"
  // is 7 bytes of JSON that is not an object.
  const struct {
    std::string request;
    int status;
  } cases[] = {
      {"POST " + create + " HTTP/1.1\r\nHost: x\r\nContent-Length: 300000000\r\n\r\n{", 413},
      {"POST " + create + " HTTP/1.1\r\nHost: x\r\nContent-Length: 5x\r\n\r\n{}", 400},
      {"POST " + create + " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n", 411},
      {"POST " + create + " HTTP/1.1\r\nHost: x\r\n\r\n", 411},
      {"PUT /upload/" + kId + "?token=0 HTTP/1.1\r\nHost: x\r\nContent-Length: 5x\r\n\r\n", 400},
      {"GET " + create + " HTTP/1.1\r\nHost: x\r\n\r\n", 405},
      {"GET /../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n", 404},
      {"POST " + create + " HTTP/1.1\r\nHost: x\r\nContent-Length: 7\r\n\r\n[1, 2]\n", 400},
  };
  for (const auto& c : cases) {
    const auto r = testing::raw_request(port, c.request);
    EXPECT_EQ(r.status, c.status) << c.request;
    // Every answer, including 404 and 405, carries a JSON body with an "error" member.
    EXPECT_TRUE(r.body.contains("error")) << c.request << r.raw;
  }
}

TEST_F(CollectFixture, TwoUploadsToOneUrlAtOnceStoreOneWholeBody) {
  // 4 << 20 is 4,194,304 bytes, large enough that the first upload is still running when the
  // second one arrives.
  const std::size_t size = 4 << 20;
  const std::string url = upload_url(kId, size);
  const std::string first(size, 'a'), second(size, 'b');
  // The first upload stops half-way until the second has its answer.
  std::promise<void> second_answered;
  auto answered = second_answered.get_future().share();
  auto slow = std::async(std::launch::async, [&] {
    httplib::SSLClient c("127.0.0.1", port);
    c.enable_server_certificate_verification(false);
    const std::string path = url.substr(url.find('/', 8));
    auto r = c.Put(
        path.c_str(), size,
        [&](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          // Once half the body has gone out, the provider waits up to 20 seconds for the second
          // upload's answer, keeping the first upload in the uploading state.
          if (offset >= size / 2) answered.wait_for(std::chrono::seconds(20));
          // At most 64 KiB per call; returning true keeps the transfer going.
          sink.write(first.data() + offset, std::min<std::size_t>(length, 65536));
          return true;
        },
        "application/json");
    return r ? r->status : 0;
  });
  // Wait until the first upload has claimed the URL.
  for (int i = 0; i < 2000 && row(kId).state != "uploading"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The second upload arrives while the first is still holding the URL.
  const auto late = client().put(url, second);
  // Releases the first upload, which then sends the rest of its body.
  second_answered.set_value();
  EXPECT_EQ(late.status, 409);
  EXPECT_EQ(late.body.value("error", ""), "Upload URL already used.");
  EXPECT_EQ(slow.get(), 200);
  // The stored file holds the first body alone; nothing of the second was kept.
  EXPECT_EQ(stored(kId), first);
  EXPECT_EQ(client().confirm(kId, size, kCode).status, 200);
}

TEST_F(CollectFixture, AnUploadThatFailedCanBeSentAgainWithAFreshUrl) {
  const std::string package(5000, 'p');
  const std::string url = upload_url(kId, package.size());
  const std::string path = url.substr(url.find('/', 8));
  // The connection ends after half the body.
  const auto cut = testing::raw_request(port,
                                        "PUT " + path +
                                            " HTTP/1.1\r\nHost: x\r\n"
                                            "Content-Length: 5000\r\n\r\n" +
                                            package.substr(0, 2500),
                                        1);
  // Content-Length promised 5000 bytes but only 2500 were sent, so any status but 200 passes,
  // including 0 when no answer came within the second.
  EXPECT_NE(cut.status, 200);
  // The row goes back to issued once the service gives up on the cut upload; the loop waits up to
  // 2000 × 5 ms = 10 s.
  for (int i = 0; i < 2000 && row(kId).state != "issued"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(stored(kId), "<none>");
  // A new create for an ID that is still issued hands out a fresh URL.
  const std::string again = upload_url(kId, package.size());
  EXPECT_NE(again, url);
  EXPECT_EQ(client().put(url, package).status, 409);  // the first URL stays used
  EXPECT_EQ(client().put(again, package).status, 200);
  EXPECT_EQ(client().confirm(kId, package.size(), kCode).status, 200);
  // Once confirmed, the ID cannot be created again.
  EXPECT_EQ(client().create(kId, package.size(), kCode).status, 409);
  EXPECT_EQ(stored(kId), package);
}

TEST_F(CollectFixture, EverythingHandedOutOrStoredSurvivesARestart) {
  const std::string package(1 << 20, 'p');
  const std::string url = upload_url(kId, package.size());
  // A restart between each step shows that URLs, uploads and confirmations are all kept outside
  // the process.
  restart();
  EXPECT_EQ(client().put(url, package).status, 200);
  restart();
  EXPECT_EQ(client().confirm(kId, package.size(), kCode).status, 200);
  restart();
  // The size differs from the first create's, yet the answer is still 409, because the ID is
  // already used.
  const auto reuse = client().create(kId, 3, kCode);
  EXPECT_EQ(reuse.status, 409);
  EXPECT_EQ(reuse.body.value("error", ""), "Submission ID already used.");
  EXPECT_EQ(stored(kId), package);

  // A part file left by an upload that died long ago goes at the next start.
  const auto old_part = dir / "store" / ("." + kOtherId + ".json.0123456789abcdef.part");
  std::ofstream(old_part) << "half";
  // The time is set 400 days back, old enough for the cleanup at the next start.
  std::filesystem::last_write_time(
      old_part, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400));
  restart();
  EXPECT_FALSE(std::filesystem::exists(old_part));
}

TEST_F(CollectFixture, AnExpiredOrTamperedUrlIsRefused) {
  const std::string package(10, 'p');
  const std::string url = upload_url(kId, package.size());
  // One character added to the token makes the URL invalid.
  EXPECT_EQ(client().put(url + "0", package).body.value("error", ""), "Invalid upload URL.");
  // One byte more than the size given at create is 413.
  EXPECT_EQ(client().put(url, package + "x").status, 413);
  // 901 seconds is one past the 900-second lifetime set in start().
  clock = clock + 901;
  const auto late = client().put(url, package);
  EXPECT_EQ(late.status, 403);
  EXPECT_EQ(late.body.value("error", ""), "Upload URL expired.");
  // A fresh URL for the same ID works, so an expired URL does not use up the ID.
  EXPECT_EQ(client().put(upload_url(kId, package.size()), package).status, 200);
}

TEST_F(CollectFixture, GuessingCodesIsSlowedDownPerAddress) {
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(client().create(kId, 10, "guess-" + std::to_string(i)).status, 401) << i;
  // The eleventh failure from the same address is 429, with a Retry-After of 60 seconds.
  const auto limited = client().create(kId, 10, "guess-10");
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(limited.body.value("error", ""), "Too many failed attempts. Try again later.");
  EXPECT_EQ(limited.header("Retry-After"), "60");
  // While the limit holds, even the right code is refused.
  EXPECT_EQ(client().create(kId, 10, kCode).status, 429);
  // 61 seconds later the limit has passed.
  clock = clock + 61;
  EXPECT_EQ(client().create(kId, 10, kCode).status, 200);
}

// Codes kept in the database count beside the file's from the next request on: adding
// or revoking one needs no restart, and a revoked one is refused at both steps.
TEST_F(CollectFixture, DatabaseCodesCountFromTheNextRequestOnWhileTheServiceRuns) {
  const std::string code = "database-code-2718";
  // Runs the tool on the very store the running service uses.
  auto codes = [&](const std::string& args, const std::string& input = "") {
    return testing::run_keystave_data(
        "collect codes " + args + " --store " + (dir / "store").string(),
        dir.write("stdin", input).string());
  };
  EXPECT_EQ(client().create(kId, 10, code).status, 401);
  // The database starts without codes, so the first added gets number 1.
  ASSERT_EQ(codes("add --label tester", code + "\n").out, "1\n");
  EXPECT_EQ(client().create(kId, 10, code).status, 200);
  ASSERT_EQ(codes("revoke 1").status, 0);
  // Both the create and the confirmation are refused after the revoke, with the message a wrong
  // code gets.
  for (const auto& refused : {client().create(kId, 10, code), client().confirm(kId, 10, code)}) {
    EXPECT_EQ(refused.status, 401) << refused.raw;
    EXPECT_EQ(refused.body.value("error", ""), "Invalid access code.");
  }
  EXPECT_EQ(client().create(kOtherId, 10, kCode).status, 200);  // the file's code still counts
}

TEST_F(CollectFixture, WithoutACodesFileTheDatabaseAloneHoldsTheCodes) {
  // Empties the codes from the options; restart() applies the change.
  tweak = [](collect::CollectOptions& o) { o.access_codes.clear(); };
  restart();
  // With no codes at all the service still starts, and it logs that fact.
  EXPECT_NE(log.str().find("collect: no access codes yet"), std::string::npos) << log.str();
  EXPECT_EQ(client().create(kId, 10, kCode).status, 401);
  const std::string code = "only-in-the-database-1";
  // Adds a code straight through StoredCodes, with an empty label and the scripted time.
  collect::StoredCodes(
      collect::SubmissionDb::open((dir / "store" / "collect.sqlite3").string())->connection())
      .add(code, "", clock.load());
  EXPECT_EQ(client().create(kId, 10, code).status, 200);
  // Failed attempts with database codes are limited like any others.
  for (int i = 0; i < 9; ++i) client().create(kId, 10, "guess-" + std::to_string(i));
  EXPECT_EQ(client().create(kId, 10, code).status, 429);
}

TEST_F(CollectFixture, UploadUrlsNameTheConfiguredOriginWhateverTheHostHeaderSays) {
  // Set before the restart, since start() reads it.
  public_origin = "https://collect.example.org";
  restart();
  // The Host header names another host; the URL must still use the configured origin.
  const auto r = client().create(kId, 10, kCode, {{"Host", "evil.example"}});
  EXPECT_TRUE(r.body.value("upload_url", "").starts_with("https://collect.example.org/upload/"))
      << r.raw;
}

TEST_F(CollectFixture, AFullDiskIsReportedAsTheServicesFaultAndLogged) {
  const std::string package(1 << 20, 'p');
  const std::string url = upload_url(kId, package.size());
  // Files of this process cannot grow past 64 kB while the limit holds.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // 64 KiB, while the package is 1 MiB.
  small.rlim_cur = 64 << 10;
  ::setrlimit(RLIMIT_FSIZE, &small);
  const auto full = client().put(url, package);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(full.status, 507);
  EXPECT_EQ(full.body.value("error", ""),
            "The collection service has no room to store the upload.");
  EXPECT_NE(log.str().find("collect: storage full"), std::string::npos) << log.str();
  // Nothing of the upload that failed is kept.
  EXPECT_EQ(stored(kId), "<none>");
  EXPECT_EQ(client().put(upload_url(kId, package.size()), package).status, 200);
}

// Connections that dribble their headers hold a worker each; they are cut at the
// headers' deadline, and one address cannot open more than its share.
TEST_F(CollectFixture, SlowClientsNeitherBlockOthersNorStay) {
  // Twelve workers and eleven connections per address: ten slow connections and one normal request
  // fill the address's share and still leave one worker free.
  tweak = [](collect::CollectOptions& o) {
    o.workers = 12;
    o.connections_per_address = 11;
  };
  restart();
  std::vector<std::unique_ptr<testing::RawTls>> slow;
  for (int i = 0; i < 10; ++i) {
    slow.push_back(std::make_unique<testing::RawTls>(port, 1));
    ASSERT_TRUE(slow.back()->connected()) << i;
    // Headers without the blank line that ends them, so each connection holds a worker waiting for
    // the rest.
    slow.back()->send("POST /functions/v1/create-submission-upload HTTP/1.1\r\nHost: x\r\n");
  }
  // With ten workers held, the remaining two still answer a normal request.
  EXPECT_EQ(client().create(kId, 10, kCode).status, 200);
  // The eleventh connection is allowed once the answered one has gone; a twelfth is not.
  std::unique_ptr<testing::RawTls> eleventh;
  // Tries up to 100 times, 20 ms apart, until the answered client's connection has been let go.
  for (int i = 0; i < 100 && !(eleventh && eleventh->connected()); ++i) {
    if (eleventh) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    eleventh = std::make_unique<testing::RawTls>(port, 1);
  }
  EXPECT_TRUE(eleventh->connected());
  // A twelfth connection from the same address does not get connected.
  EXPECT_FALSE(testing::RawTls(port, 1).connected());
  // Moves the scripted clock 11 seconds on, past the headers' deadline, so the slow connections
  // are cut.
  clock = clock + 11;
  for (auto& c : slow) EXPECT_TRUE(c->closed_within(5));
  // The client sees a cut connection close a moment before the service's worker lets go
  // of it, so the address's share comes back shortly after, not at once.
  int status = 0;
  // Up to 250 tries 20 ms apart, about 5 s, for the share to come back.
  for (int i = 0; i < 250 && status != 200; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    status = client().create(kOtherId, 10, kCode).status;
  }
  EXPECT_EQ(status, 200);
}

}  // namespace
}  // namespace ks
