// The collection service on the real systems it is meant for: PostgreSQL for its record
// and OpenStack Swift's S3 API for the packages, both started by
// scripts/collect-services (which sets the KEYSTAVE_TEST_* variables; without them these
// tests are skipped). Two instances share the database and the bucket; the app's own
// client runs the exchanges.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <thread>

#include "collect_client.hpp"
#include "collect_service.hpp"
#include "records/submission_client.hpp"
#include "run_tool.hpp"
#include "s3_store.hpp"
#include "submission_db.hpp"
#include "support/files.hpp"
#include "support/text.hpp"
#include "testing/https/loopback_https.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

const std::string kCode = "services-code-7";

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

collect::S3Location swift() {
  collect::S3Location where;
  where.endpoint = env("KEYSTAVE_TEST_S3_ENDPOINT");
  where.bucket = env("KEYSTAVE_TEST_S3_BUCKET");
  where.ca_file = env("KEYSTAVE_TEST_CA_FILE");
  where.credentials = collect::load_s3_credentials(env("KEYSTAVE_TEST_S3_CREDENTIALS"));
  return where;
}

// One service instance on loopback, serving the certificate Swift serves, so one CA
// file lets the client trust both.
struct Instance {
  std::unique_ptr<collect::CollectService> service;
  std::unique_ptr<testing::ServingThread> serving;
  int port = 0;
  std::string origin() const { return "https://127.0.0.1:" + std::to_string(port); }
};

class CollectServices : public ::testing::Test {
 protected:
  testing::TempDir dir;
  std::atomic<double> clock{0};
  std::ostringstream log;
  std::shared_ptr<collect::S3Store> store;
  std::unique_ptr<collect::SubmissionDb> db;
  Instance a, b;

  void SetUp() override {
    if (env("KEYSTAVE_TEST_S3_ENDPOINT").empty() || env("KEYSTAVE_TEST_POSTGRESQL_URL").empty())
      GTEST_SKIP() << "run through scripts/collect-services to test on Swift and PostgreSQL";
    using namespace std::chrono;
    clock = duration<double>(system_clock::now().time_since_epoch()).count();
    store = std::make_shared<collect::S3Store>(swift());
    start(a);
    start(b);
    db = collect::SubmissionDb::open(env("KEYSTAVE_TEST_POSTGRESQL_URL"));
  }

  void start(Instance& i) {
    collect::CollectOptions o{env("KEYSTAVE_TEST_CA_FILE"),
                              env("KEYSTAVE_TEST_CERT_KEY"),
                              dir / "unused",
                              {kCode},
                              900.0,
                              [this] { return clock.load(); }};
    o.database = env("KEYSTAVE_TEST_POSTGRESQL_URL");
    o.store = store;
    o.log = &log;
    i.service = std::make_unique<collect::CollectService>(std::move(o));
    i.port = i.service->bind("127.0.0.1", 0);
    auto* service = i.service.get();
    i.serving = std::make_unique<testing::ServingThread>([service] { return service->serve(); },
                                                         [service] { service->stop(); });
    while (!service->serving()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  SubmissionPackage package(const std::string& content) {
    SubmissionPackage p;
    p.submission_id = random_id();
    p.schema_version = 1;
    p.app_version = "0.1.7-beta";
    p.file_name = "keystave_submission_Guest_" + p.submission_id + ".json";
    p.path = dir.write(p.file_name, content);
    return p;
  }
  static std::string random_id() {
    static std::atomic<int> n{0};
    char id[37];
    std::snprintf(id, sizeof id, "%08x-2f51-4c1e-9d0e-%012x", static_cast<unsigned>(::getpid()),
                  static_cast<unsigned>(++n + 1000 * (std::time(nullptr) % 100000)));
    return id;
  }
  SubmissionService via(const Instance& i) const {
    return {i.origin(), env("KEYSTAVE_TEST_CA_FILE")};
  }
};

TEST_F(CollectServices, UploadGoesToTheStoreAndAnotherInstanceConfirmsIt) {
  const std::string content =
      "{\n  \"submission_id\": \"x\",\n  \"bulk\": \"" + std::string(300000, 'k') + "\"\n}\n";
  const auto p = package(content);
  const auto step1 = request_submission_upload_url(via(a), p, kCode);
  ASSERT_TRUE(step1.success) << step1.response;
  const std::string url = step1.response["upload_url"];
  EXPECT_TRUE(url.starts_with(env("KEYSTAVE_TEST_S3_ENDPOINT") + "/")) << url;
  EXPECT_NE(url.find("X-Amz-Signature="), std::string::npos);
  const auto step2 = upload_submission_file_to_signed_url(via(a), p.path, url);
  ASSERT_TRUE(step2.success) << step2.response;
  const auto step3 = confirm_online_submission(via(b), kCode, p, step1.response["object_path"]);
  ASSERT_TRUE(step3.success) << step3.response;
  EXPECT_EQ(step3.response["object_path"], p.submission_id + ".json");
  EXPECT_EQ(store->read(p.submission_id + ".json"), content);
  EXPECT_EQ(db->find(p.submission_id)->state, "confirmed");
  // The upload's own key is gone once its package is confirmed.
  EXPECT_EQ(store->stored_size(db->find(p.submission_id)->upload_key), std::nullopt);
}

// What the store refuses: the presigned URL signs method, key, expiry and size.
TEST_F(CollectServices, TheStoreRefusesAnythingTheUrlDidNotSign) {
  const auto p = package(std::string(1000, 'x'));
  const std::string url = request_submission_upload_url(via(a), p, kCode).response["upload_url"];
  const std::string path = url.substr(url.find('/', 8));
  const int port = std::stoi(env("KEYSTAVE_TEST_S3_ENDPOINT").substr(18));
  auto swift_put = [&](const std::string& target, const std::string& body,
                       const std::string& method = "PUT") {
    httplib::SSLClient c("127.0.0.1", port);
    c.set_ca_cert_path(env("KEYSTAVE_TEST_CA_FILE").c_str());
    if (method == "GET") return c.Get(target.c_str())->status;
    return c.Put(target.c_str(), body, "application/json")->status;
  };
  const std::string sig = "X-Amz-Signature=";
  std::string tampered = path;
  const auto at = tampered.find(sig) + sig.size();
  tampered[at] = tampered[at] == '0' ? '1' : '0';
  EXPECT_EQ(swift_put(tampered, std::string(1000, 'x')), 403);
  EXPECT_EQ(swift_put(path, std::string(999, 'x')), 403);          // another size
  EXPECT_EQ(swift_put(path, std::string(1000, 'x'), "GET"), 403);  // another method
  EXPECT_EQ(store->stored_size(db->find(p.submission_id)->upload_key), std::nullopt);

  // Issued an hour ago, for fifteen minutes.
  clock = clock - 3600;
  const auto old = package(std::string(10, 'y'));
  const std::string expired =
      request_submission_upload_url(via(a), old, kCode).response["upload_url"];
  EXPECT_EQ(swift_put(expired.substr(expired.find('/', 8)), std::string(10, 'y')), 403);
}

TEST_F(CollectServices, AUrlUsedAgainAfterConfirmationChangesNothing) {
  const auto p = package(std::string(2000, 'a'));
  const auto step1 = request_submission_upload_url(via(a), p, kCode);
  const std::string url = step1.response["upload_url"];
  ASSERT_TRUE(upload_submission_file_to_signed_url(via(a), p.path, url).success);
  ASSERT_TRUE(confirm_online_submission(via(b), kCode, p, step1.response["object_path"]).success);
  const auto other = dir.write("other.json", std::string(2000, 'b'));
  upload_submission_file_to_signed_url(via(a), other, url);
  EXPECT_EQ(confirm_online_submission(via(a), kCode, p, step1.response["object_path"]).response,
            (Json{{"status", "confirmed"}, {"object_path", p.submission_id + ".json"}}));
  EXPECT_EQ(store->read(p.submission_id + ".json"), std::string(2000, 'a'));
  EXPECT_EQ(request_submission_upload_url(via(b), p, kCode).response["error"],
            "Submission ID already used.");
}

TEST_F(CollectServices, ConfirmingWithoutAStoredObjectKeepsTheUrlUsable) {
  const auto p = package(std::string(3000, 'c'));
  const auto step1 = request_submission_upload_url(via(a), p, kCode);
  const auto early = confirm_online_submission(via(b), kCode, p, step1.response["object_path"]);
  EXPECT_FALSE(early.success);
  EXPECT_EQ(early.response["error"], "No stored upload for this submission.");
  EXPECT_EQ(db->find(p.submission_id)->state, "issued");
  ASSERT_TRUE(
      upload_submission_file_to_signed_url(via(a), p.path, step1.response["upload_url"]).success);
  EXPECT_TRUE(confirm_online_submission(via(b), kCode, p, step1.response["object_path"]).success);
}

TEST_F(CollectServices, AStoreThatIsDownFailsStepOneWithNothingIssued) {
  auto where = swift();
  where.endpoint = "https://127.0.0.1:" + std::to_string(testing::unused_loopback_port());
  collect::CollectOptions o{env("KEYSTAVE_TEST_CA_FILE"),
                            env("KEYSTAVE_TEST_CERT_KEY"),
                            dir / "unused",
                            {kCode},
                            900.0,
                            nullptr};
  o.database = env("KEYSTAVE_TEST_POSTGRESQL_URL");
  o.store = std::make_shared<collect::S3Store>(where);
  o.log = &log;
  Instance down;
  down.service = std::make_unique<collect::CollectService>(std::move(o));
  down.port = down.service->bind("127.0.0.1", 0);
  auto* service = down.service.get();
  down.serving = std::make_unique<testing::ServingThread>([service] { return service->serve(); },
                                                          [service] { service->stop(); });
  while (!service->serving()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const auto p = package("{}");
  const auto r = testing::CollectClient(down.port).create(p.submission_id, 2, kCode);
  EXPECT_EQ(r.status, 503);
  EXPECT_EQ(r.body.value("error", ""),
            "The collection service is unavailable. Please try again later.");
  EXPECT_EQ(db->find(p.submission_id), std::nullopt);
  EXPECT_NE(log.str().find("collect: issuing an upload URL failed: object store:"),
            std::string::npos);
  EXPECT_EQ(log.str().find("testing"), std::string::npos);  // the secret stays out
}

// Codes kept in PostgreSQL with keystave-data count for every instance sharing it, from
// the next request on.
TEST_F(CollectServices, DatabaseCodesAreAcceptedAndRevokedForEveryInstance) {
  const std::string code = "services-db-code-" + random_id().substr(0, 8);
  const std::string url = env("KEYSTAVE_TEST_POSTGRESQL_URL");
  const auto added =
      testing::run_keystave_data("collect codes add --label services --database " + url,
                                 dir.write("code", code + "\n").string());
  ASSERT_EQ(added.status, 0) << added.err;
  const std::string id = strip(added.out);
  const auto p = package(std::string(500, 'd'));
  const auto step1 = request_submission_upload_url(via(a), p, code);
  ASSERT_TRUE(step1.success) << step1.response;
  ASSERT_TRUE(
      upload_submission_file_to_signed_url(via(a), p.path, step1.response["upload_url"]).success);

  const auto revoked =
      testing::run_keystave_data("collect codes revoke " + id + " --database " + url);
  ASSERT_EQ(revoked.status, 0) << revoked.err;
  const auto listed = testing::run_keystave_data("collect codes list --database " + url);
  EXPECT_TRUE(
      std::regex_search(listed.out, std::regex("\n" + id + " +\\S+ +revoked \\S+ +services\n")))
      << listed.out;
  EXPECT_EQ(listed.out.find(code), std::string::npos);
  for (const Instance* i : {&a, &b})
    EXPECT_EQ(testing::CollectClient(i->port).create(random_id(), 10, code).status, 401);
  const auto step3 = confirm_online_submission(via(b), code, p, step1.response["object_path"]);
  EXPECT_FALSE(step3.success);
  EXPECT_EQ(step3.response["error"], "Invalid access code.");
  EXPECT_EQ(db->find(p.submission_id)->state, "issued");
}

// PostgreSQL stopped under running instances: step 1 answers 503 and issues nothing;
// once it is back, the same instances serve again without a restart, the one that never
// saw it go first.
TEST_F(CollectServices, ADatabaseThatGoesDownAnswers503AndIsUsedAgainOnceBack) {
  const std::string control = env("KEYSTAVE_TEST_POSTGRESQL_CONTROL");
  if (control.empty()) GTEST_SKIP() << "run through scripts/collect-services to stop PostgreSQL";
  const auto earlier = package(std::string(700, 'e'));
  const auto issued = request_submission_upload_url(via(a), earlier, kCode);
  ASSERT_TRUE(issued.success) << issued.response;

  ASSERT_EQ(std::system((control + " stop").c_str()), 0);
  bool down = true;
  struct StartAgain {
    const std::string& control;
    bool& down;
    ~StartAgain() {
      if (down) std::system((control + " start").c_str());
    }
  } start_again{control, down};

  const auto p = package(std::string(600, 'f'));
  const auto refused = testing::CollectClient(a.port).create(p.submission_id, 600, kCode);
  EXPECT_EQ(refused.status, 503) << refused.raw;
  EXPECT_EQ(refused.body.value("error", ""),
            "The collection service is unavailable. Please try again later.");
  // The store is up: the earlier upload lands, but cannot be confirmed yet.
  ASSERT_TRUE(
      upload_submission_file_to_signed_url(via(a), earlier.path, issued.response["upload_url"])
          .success);
  const auto unconfirmed =
      testing::CollectClient(a.port).confirm(earlier.submission_id, 700, kCode);
  EXPECT_EQ(unconfirmed.status, 503) << unconfirmed.raw;

  ASSERT_EQ(std::system((control + " start").c_str()), 0);
  down = false;
  EXPECT_EQ(db->find(p.submission_id), std::nullopt);
  EXPECT_EQ(db->find(earlier.submission_id)->state, "issued");
  const auto step1 = request_submission_upload_url(via(b), p, kCode);
  ASSERT_TRUE(step1.success) << step1.response;
  ASSERT_TRUE(
      upload_submission_file_to_signed_url(via(b), p.path, step1.response["upload_url"]).success);
  EXPECT_TRUE(confirm_online_submission(via(a), kCode, p, step1.response["object_path"]).success);
  EXPECT_TRUE(
      confirm_online_submission(via(a), kCode, earlier, issued.response["object_path"]).success);
  EXPECT_EQ(store->read(earlier.submission_id + ".json"), std::string(700, 'e'));
  EXPECT_NE(log.str().find("collect: issuing an upload URL failed: "), std::string::npos);
}

}  // namespace
}  // namespace ks
