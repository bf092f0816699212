// get_performance_summary_for_profile over session files of realistic records:
// read from scratch, re-used while unchanged, after one appended record, and a
// plain full parse of every line for comparison.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "../tests/testing/session_records.hpp"
#include "records/session_scan_facts.hpp"
#include "records/session_store.hpp"
#include "records/summary_performance.hpp"
#include "records/summary_tally.hpp"
#include "support/console.hpp"
#include "support/files.hpp"
#include "support/json_lines.hpp"
#include "support/random.hpp"
#include "testing/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// "Ana" appears three times out of five, so random.index picks her for about three records in five
// and the other two names get the rest.
const std::vector<std::string> kUsers = {"Ana", "Ana", "Ana", "Guest", "J\xc3\xbcrgen"};

using BenchFolder = ks::testing::TempDir;

// Records share their large parts from a pool and differ in the fields the summary reads.
void write_sessions(const fs::path& file, int records) {
  // A fixed seed makes each run write the same file for a given record count.
  ks::SeededRandom random(42);
  std::vector<ks::testing::RecordParts> pool;
  // The 48 full records are built once. Each written line copies one of them and overwrites only
  // the fields the summary reads, so writing stays cheap.
  for (int i = 0; i < 48; ++i)
    pool.push_back(ks::testing::realistic_session_record(random, "Ana", 1.7e9 + i * 40.0));
  std::ofstream out(file, std::ios::binary);
  // "low" is listed twice, so it is drawn about half the time.
  const char* pressures[] = {"low", "low", "medium", "high"};
  for (int i = 0; i < records; ++i) {
    ks::testing::RecordParts parts = pool[random.index(pool.size())];
    parts.set("timestamp", 1.7e9 + i * 45.0 + random.roll());
    parts.set("user", kUsers[random.index(kUsers.size())]);
    parts.set("session_duration", 8.0 + random.roll() * 14.0);
    parts.set("error_pressure", pressures[random.index(4)]);
    parts.set("completed_clean", random.roll() < 0.8);
    out << parts.line() << '\n';
  }
}

const fs::path& data_folder(int records) {
  // The static map keeps one folder per record count for the whole process. Each size is therefore
  // written once and shared by every benchmark that asks for it. try_emplace reports made as true
  // only on that first request.
  static std::map<int, BenchFolder> folders;
  auto [it, made] = folders.try_emplace(records);
  if (made) write_sessions(ks::sessions_file_path(it->second.path()), records);
  return it->second.path();
}

void report_size(benchmark::State& state, const fs::path& folder) {
  const auto bytes = ks::file_size_or_zero(ks::sessions_file_path(folder));
  state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
  // Bytes processed are iterations times the file size. For example, 20 iterations over a 0.5 MB
  // file report 10 MB.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_SummaryFromScratch(benchmark::State& state) {
  const fs::path& folder = data_folder(static_cast<int>(state.range(0)));
  ks::DiscardConsole quiet;
  for (auto _ : state)  // a summary through the data folder reads the file afresh
    benchmark::DoNotOptimize(ks::get_performance_summary_for_profile(folder, "Ana", quiet));
  report_size(state, folder);
}

void BM_SummaryFileUnchanged(benchmark::State& state) {
  const fs::path& folder = data_folder(static_cast<int>(state.range(0)));
  ks::SessionStore store(ks::sessions_file_path(folder));
  // The untimed first call fills the store, so the loop times only the unchanged-file path.
  ks::get_performance_summary(store, "Ana");
  for (auto _ : state) benchmark::DoNotOptimize(ks::get_performance_summary(store, "Ana"));
}

void BM_SummaryAfterOneAppend(benchmark::State& state) {
  // This benchmark works on its own copy because every iteration grows the file. The shared file
  // stays as the other benchmarks expect it.
  BenchFolder folder;
  const fs::path file = ks::sessions_file_path(folder.path());
  fs::copy_file(ks::sessions_file_path(data_folder(static_cast<int>(state.range(0)))), file);
  ks::SeededRandom random(7);
  // The same line is appended on every iteration, so each timed call has exactly one new record to
  // take in.
  const std::string line = ks::testing::realistic_session_record(random, "Ana", 1.9e9).line();
  ks::SessionStore store(file);
  ks::get_performance_summary(store, "Ana");
  for (auto _ : state) {
    // The append is untimed, so only the store's reading of the added line is measured.
    state.PauseTiming();
    ks::append_line(file, line);
    state.ResumeTiming();
    benchmark::DoNotOptimize(ks::get_performance_summary(store, "Ana"));
  }
}

// What a straightforward reader does: parse every line fully, one at a time.
void BM_SummaryByFullParse(benchmark::State& state) {
  const fs::path& folder = data_folder(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<ks::Json> mine;
    ks::read_json_lines(
        ks::sessions_file_path(folder), ks::LineOrder::file_order,
        {[&](ks::Json& record, std::size_t) {
          // Only Ana's records are kept, and only these five fields. They are moved out of the
          // parsed record rather than copied.
          if (ks::record_user(record) == "Ana") {
            ks::Json slim = ks::Json::object();
            for (const char* key : {"session_duration", "keystrokes", "error_events",
                                    "completed_clean", "error_pressure"})
              if (record.contains(key)) slim[key] = std::move(record[key]);
            mine.push_back(std::move(slim));
          }
          return true;
        }});
    ks::PerformanceTally tally;
    // The tally runs only after the whole file has been parsed, as a reader without a store would
    // do.
    for (const ks::Json& r : mine) tally.add(ks::session_facts_from_record(r).figures);
    benchmark::DoNotOptimize(tally.summary("Ana"));
  }
  report_size(state, folder);
}

BENCHMARK(BM_SummaryFromScratch)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
// These two are reported in microseconds because their work stays small whatever the file size.
BENCHMARK(BM_SummaryFileUnchanged)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SummaryAfterOneAppend)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SummaryByFullParse)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
