// A bounded load on loopback: two collect processes sharing one PostgreSQL database and
// one package folder, many parallel testers. Every submission must be confirmed exactly
// once, the stored packages and the confirmed rows must match one to one, and the
// services' memory must not grow with what passes through them. The figures (throughput,
// each step's p50/p99, memory) are printed for the record; nothing here asserts a time.
// Runs with the variables scripts/collect-services sets; skipped without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <set>
#include <thread>

#include "collect_client.hpp"
#include "folder_store.hpp"
#include "records/submission_client.hpp"
#include "submission_db.hpp"
#include "support/files.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

const std::string kCode = "load-code-3";

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

int env_int(const char* name, int fallback) {
  const std::string value = env(name);
  return value.empty() ? fallback : std::stoi(value);
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  if (values.empty()) return 0;
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

TEST(CollectLoad, ParallelTestersAgainstTwoInstancesConfirmEachSubmissionOnce) {
  const std::string database = env("KEYSTAVE_TEST_POSTGRESQL_URL");
  if (database.empty() || env("KEYSTAVE_TEST_CA_FILE").empty())
    GTEST_SKIP() << "run through scripts/collect-services to run the load on PostgreSQL";
  const int submissions = env_int("KEYSTAVE_LOAD_SUBMISSIONS", 200);
  const int clients = env_int("KEYSTAVE_LOAD_CLIENTS", 50);
  const std::size_t size = static_cast<std::size_t>(env_int("KEYSTAVE_LOAD_MB", 5)) << 20;

  testing::TempDir dir;
  dir.write("codes.txt", kCode + "\n");
  const auto package_file = dir.write("package.json", std::string(size, 'L'));
  // Each run gets its own ids, so rows of earlier runs in the same database do not count.
  char run_prefix[9];
  std::snprintf(run_prefix, sizeof run_prefix, "%08x", static_cast<unsigned>(::getpid()));
  const std::string run = run_prefix;
  const std::vector<std::string> args = {
      "--cert",         env("KEYSTAVE_TEST_CA_FILE"), "--key",      env("KEYSTAVE_TEST_CERT_KEY"),
      "--store",        (dir / "store").string(),     "--database", database,
      "--access-codes", (dir / "codes.txt").string()};
  testing::CollectProcess a(args), b(args);
  ASSERT_FALSE(a.origin().empty());
  ASSERT_FALSE(b.origin().empty());
  const long rss_before = std::max(a.rss_kib(), b.rss_kib());

  std::atomic<long> rss_peak{rss_before};
  std::atomic<bool> done{false};
  std::thread sampler([&] {
    while (!done) {
      rss_peak = std::max({rss_peak.load(), a.rss_kib(), b.rss_kib()});
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });

  std::mutex mutex;
  std::vector<double> step1, step2, step3;
  std::atomic<int> next{0}, confirmed{0};
  std::vector<std::string> failures;
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::thread> testers;
  for (int c = 0; c < clients; ++c) {
    testers.emplace_back([&] {
      for (int n = next++; n < submissions; n = next++) {
        char tail[13];
        std::snprintf(tail, sizeof tail, "%012d", n);
        SubmissionPackage p;
        p.submission_id = run + "-0000-4000-8000-" + tail;
        p.schema_version = 1;
        p.app_version = "0.1.7-beta";
        p.path = package_file;
        // Step 1 on one instance, the upload and confirmation on the other.
        const SubmissionService first{n % 2 ? a.origin() : b.origin(),
                                      env("KEYSTAVE_TEST_CA_FILE")};
        const SubmissionService second{n % 2 ? b.origin() : a.origin(),
                                       env("KEYSTAVE_TEST_CA_FILE")};
        auto timed = [](auto&& f, double& seconds) {
          const auto t0 = std::chrono::steady_clock::now();
          auto r = f();
          seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
          return r;
        };
        double t1 = 0, t2 = 0, t3 = 0;
        const auto r1 = timed([&] { return request_submission_upload_url(first, p, kCode); }, t1);
        const auto r2 = r1.success ? timed(
                                         [&] {
                                           return upload_submission_file_to_signed_url(
                                               second, p.path, r1.response["upload_url"]);
                                         },
                                         t2)
                                   : r1;
        const auto r3 = r2.success ? timed(
                                         [&] {
                                           return confirm_online_submission(
                                               second, kCode, p, r1.response["object_path"]);
                                         },
                                         t3)
                                   : r2;
        std::lock_guard lock(mutex);
        if (!r3.success) {
          failures.push_back(p.submission_id + ": " + dumps(r3.response));
          continue;
        }
        ++confirmed;
        step1.push_back(t1), step2.push_back(t2), step3.push_back(t3);
      }
    });
  }
  for (auto& t : testers) t.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  done = true;
  sampler.join();

  EXPECT_EQ(confirmed, submissions);
  EXPECT_TRUE(failures.empty()) << failures.front();
  // Stored packages and confirmed rows of this run, one to one, each whole.
  auto db = collect::SubmissionDb::open(database);
  std::set<std::string> confirmed_rows, stored;
  for (const auto& s : db->all()) {
    if (s.id.rfind(run, 0) != 0) continue;
    EXPECT_EQ(s.state, "confirmed") << s.id;
    confirmed_rows.insert(s.object_key);
  }
  collect::FolderStore folder(dir / "store");
  for (const auto& key : folder.keys()) {
    stored.insert(key);
    EXPECT_EQ(folder.stored_size(key), size) << key;
  }
  EXPECT_EQ(stored, confirmed_rows);
  EXPECT_EQ(static_cast<int>(stored.size()), submissions);
  // Memory stays flat: far below what holding the packages in flight would take.
  const long growth_mib = (rss_peak - rss_before) / 1024;
  EXPECT_LT(growth_mib, 64) << "before " << rss_before / 1024 << " MiB, peak " << rss_peak / 1024;

  std::cout << "load: " << submissions << " submissions of " << (size >> 20) << " MB from "
            << clients << " clients through 2 instances in " << seconds
            << " s: " << static_cast<double>(submissions) / seconds << " submissions/s, "
            << static_cast<double>(submissions) * static_cast<double>(size >> 20) / seconds
            << " MB/s\n"
            << "load: step 1 p50 " << percentile(step1, 0.5) * 1000 << " ms, p99 "
            << percentile(step1, 0.99) * 1000 << " ms; upload p50 " << percentile(step2, 0.5) * 1000
            << " ms, p99 " << percentile(step2, 0.99) * 1000 << " ms; confirm p50 "
            << percentile(step3, 0.5) * 1000 << " ms, p99 " << percentile(step3, 0.99) * 1000
            << " ms\n"
            << "load: service RSS before " << rss_before / 1024 << " MiB, peak " << rss_peak / 1024
            << " MiB per instance\n";
}

}  // namespace
}  // namespace ks
