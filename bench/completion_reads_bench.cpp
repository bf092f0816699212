// The reads one sentence's completion makes of the session file: the recent-session
// analysis before and after its record is appended, the pattern history and the
// profile's saved-session count, over files of 100 and 10,000 realistic records
// (typed through the engine, about half a megabyte each; every tenth is another
// profile's). Each iteration first appends one record, as the previous completion
// did; only the reads are timed. The big file goes to the temporary folder and is
// removed at exit. Peak memory is the resident high-water mark of the reads alone;
// processor time is given beside wall time, which other work on the machine inflates.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>

#include "core/recent_sessions.hpp"
#include "engine/pattern_history.hpp"
#include "records/profiles.hpp"
#include "testing/temp_dir.hpp"
#include "support/line_fold_cache.hpp"
#include "typed_sessions.hpp"

namespace {

namespace fs = std::filesystem;
using ks::Json;

constexpr const char* kUser = "Guest";

using BenchFolder = ks::testing::TempDir;

std::string of_other_profile(std::string line) {
  const std::string guest = "\"user\": \"Guest\"";
  line.replace(line.find(guest), guest.size(), "\"user\": \"Ana\"");
  return line;
}

struct BenchFile {
  BenchFolder folder;
  fs::path file = ks::sessions_file_path(folder.path());
};

// The typed records, then the last 50 of them (all with a full history) repeated.
const fs::path& session_file(std::size_t records) {
  static std::map<std::size_t, BenchFile> files;
  auto [it, made] = files.try_emplace(records);
  if (made) {
    const auto& lines = bench::typed_records();
    std::ofstream out(it->second.file, std::ios::binary);
    for (std::size_t i = 0; i < records; ++i) {
      const std::string& line = lines[i < 100 ? i : 50 + i % 50];
      out << (i % 10 == 7 ? of_other_profile(line) : line) << '\n';
    }
    out.close();
    // Written back now, so the disk is quiet while the reads are timed.
    const int fd = ::open(it->second.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      ::fdatasync(fd);
      ::close(fd);
    }
  }
  return it->second.file;
}

// The resident high-water mark, reset by writing 5 to clear_refs.
void reset_peak_memory() { std::ofstream("/proc/self/clear_refs") << "5"; }
double peak_memory_mb() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == "VmHWM:") {
      double kb = 0;
      status >> kb;
      return kb / 1024.0;
    }
  return 0;
}

struct Reads {
  fs::path file;
  Json current_summary;
  bench::QuietEvents events;
  bool build_history = false;  // the history object too, not only its items

  void before_append() {
    benchmark::DoNotOptimize(ks::analyze_recent_sessions(file, kUser));
    if (build_history) {
      benchmark::DoNotOptimize(
          ks::build_pattern_history_summary(current_summary, file, kUser, events));
    } else {
      benchmark::DoNotOptimize(ks::load_pattern_summary_history(file, kUser, events));
    }
    benchmark::DoNotOptimize(ks::count_sessions_for_profile(file, kUser));
  }
  void after_append() { benchmark::DoNotOptimize(ks::analyze_recent_sessions(file, kUser)); }
};

// Wall and processor time of a stretch of reads.
struct Stopwatch {
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  double cpu = cpu_seconds();

  static double cpu_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }
  double wall_seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
  }
  double cpu_seconds_since() const { return cpu_seconds() - cpu; }
};

double median_ms(std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2] * 1e3;
}

void run_completions(benchmark::State& state, bool build_history, bool from_scratch) {
  const auto records = static_cast<std::size_t>(state.range(0));
  Reads reads{session_file(records), Json::object(), {}, build_history};
  reads.current_summary = ks::loads(bench::typed_records().back())->at("pattern_summary");
  // The first completion of a run reads the file whole once; the rest read appends.
  reads.before_append();
  reads.after_append();
  reset_peak_memory();
  std::vector<double> wall, cpu;
  std::size_t appended = 0;
  for (auto _ : state) {
    if (from_scratch) ks::forget_kept_line_folds();
    const Stopwatch before;
    reads.before_append();
    double w = before.wall_seconds(), c = before.cpu_seconds_since();
    ks::append_line(reads.file, bench::typed_records()[50 + appended++ % 50]);
    const Stopwatch after;
    reads.after_append();
    w += after.wall_seconds();
    c += after.cpu_seconds_since();
    state.SetIterationTime(w);
    wall.push_back(w);
    cpu.push_back(c);
  }
  state.counters["median_ms"] = median_ms(wall);
  state.counters["median_cpu_ms"] = median_ms(cpu);
  state.counters["max_ms"] = *std::max_element(wall.begin(), wall.end()) * 1e3;
  state.counters["peak_MB"] = peak_memory_mb();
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
