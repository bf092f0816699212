// The reads one sentence's completion makes of the session file: the recent-session
// analysis before and after its record is appended, the pattern history and the
// profile's saved-session count, over files of 100 and 10,000 realistic records
// (typed through the engine, about half a megabyte each; every tenth is another
// profile's). Each iteration first appends one record, as the previous completion
// did; only the reads are timed. The big file goes to the temporary folder and is
// removed at exit. Peak memory is the resident high-water mark of the reads alone;
// processor time is given beside wall time, which other work on the machine inflates.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "core/recent_sessions.hpp"
#include "engine/pattern_history.hpp"
#include "records/profiles.hpp"
#include "records/session_records.hpp"
#include "support/console.hpp"
#include "typed_sessions.hpp"

namespace {

namespace fs = std::filesystem;
using ks::Json;

constexpr const char* kUser = "Guest";

struct Reads {
  fs::path file;
  Json current_summary;
  bool build_history = false;  // the history object too, not only its items
  std::unique_ptr<ks::SessionRecords> store = std::make_unique<ks::SessionRecords>(file);
  ks::DiscardConsole quiet{};

  Json recent() { return ks::analyze_recent_sessions(store->recent_sessions(kUser).newest); }
  void before_append() {
    benchmark::DoNotOptimize(recent());
    const auto items = store->pattern_history(kUser);
    if (build_history)
      benchmark::DoNotOptimize(ks::build_pattern_history_summary(current_summary, *items));
    benchmark::DoNotOptimize(items);
    benchmark::DoNotOptimize(ks::count_sessions_for_profile(*store, kUser, quiet));
  }
  void after_append() { benchmark::DoNotOptimize(recent()); }
};

void run_completions(benchmark::State& state, bool build_history, bool from_scratch) {
  const auto records = static_cast<std::size_t>(state.range(0));
  Reads reads{ks::sessions_file_path(bench::data_folder_with_records(records)), Json::object(),
              build_history};
  reads.current_summary = ks::loads(bench::typed_records().back())->at("pattern_summary");
  // The first completion of a run reads the file whole once; the rest read appends.
  reads.before_append();
  reads.after_append();
  bench::reset_peak_memory();
  std::vector<double> wall, cpu;
  std::size_t appended = 0;
  for (auto _ : state) {
    if (from_scratch) reads.store = std::make_unique<ks::SessionRecords>(reads.file);
    const bench::Stopwatch before;
    reads.before_append();
    double w = before.wall_seconds(), c = before.cpu_seconds_since();
    ks::append_line(reads.file, bench::typed_records()[50 + appended++ % 50]);
    const bench::Stopwatch after;
    reads.after_append();
    w += after.wall_seconds();
    c += after.cpu_seconds_since();
    state.SetIterationTime(w);
    wall.push_back(w);
    cpu.push_back(c);
  }
  state.counters["median_ms"] = bench::median_ms(wall);
  state.counters["median_cpu_ms"] = bench::median_ms(cpu);
  state.counters["max_ms"] = *std::max_element(wall.begin(), wall.end()) * 1e3;
  state.counters["peak_MB"] = bench::peak_memory_mb();
  state.counters["file_MB"] = static_cast<double>(ks::file_size_or_zero(reads.file)) / 1e6;
}

void BM_CompletionReads(benchmark::State& state) { run_completions(state, false, false); }
void BM_CompletionReadsWithHistoryBuilt(benchmark::State& state) {
  run_completions(state, true, false);
}
void BM_FirstCompletionReads(benchmark::State& state) { run_completions(state, false, true); }

BENCHMARK(BM_CompletionReads)
    ->Arg(100)
    ->Arg(10000)
    ->Iterations(60)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompletionReadsWithHistoryBuilt)
    ->Arg(100)
    ->Arg(10000)
    ->Iterations(60)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstCompletionReads)
    ->Arg(100)
    ->Arg(10000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
