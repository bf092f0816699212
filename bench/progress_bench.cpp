// The "Your Progress" figures over 100 and 10,000 realistic records (about half a
// megabyte each): the first build (a fresh store, the whole file read), an unchanged
// file (the kept tables re-used) and the read after one appended record (the kept
// tables extended by that line only); then the whole screen built in a real window
// on the offscreen platform. Each run reports wall and processor time, since the
// machine may be shared. Before timing, the kept figures after an append are checked
// against a fresh read of the same file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <memory>

#include "../tests/flow/fakes.hpp"
#include "bench_window.hpp"
#include "core/session_record.hpp"
#include "records/progress_figures.hpp"
#include "records/session_records.hpp"
#include "support/console.hpp"
#include "support/files.hpp"
#include "typed_sessions.hpp"
#include "ui/key_heatmap.hpp"
#include "ui/typing_app.hpp"

namespace {

namespace fs = std::filesystem;

// What the screen computes from the store: every figure it draws.
std::size_t screen_figures(ks::SessionRecords& store) {
  const auto table = store.progress("Guest");
  const auto history = store.newest_pattern_history("Guest");
  const auto series = ks::build_speed_series(table->sessions);
  const auto keys = ks::heatmap_keys();
  std::size_t drawn = series.points.size();
  for (auto measure : {ks::KeyMeasure::flight, ks::KeyMeasure::dwell, ks::KeyMeasure::error_rate})
    drawn += ks::build_key_heat(*table, measure, keys).size();
  drawn += ks::top_confusions(*table).size() + ks::choose_patterns_to_work_on(*history).size();
  return drawn;
}

fs::path sessions_of(std::size_t records) {
  return ks::sessions_file_path(bench::data_folder_with_records(records));
}

struct Timings {
  std::vector<double> wall, cpu;
  void add(const bench::Stopwatch& watch) {
    wall.push_back(watch.wall_seconds());
    cpu.push_back(watch.cpu_seconds_since());
  }
  void report(benchmark::State& state) const {
    state.counters["median_ms"] = bench::median_ms(wall);
    state.counters["cpu_median_ms"] = bench::median_ms(cpu);
  }
};

void BM_ProgressFirstBuild(benchmark::State& state) {
  const fs::path file = sessions_of(static_cast<std::size_t>(state.range(0)));
  Timings t;
  for (auto _ : state) {
    ks::SessionRecords store(file);
    const bench::Stopwatch watch;
    benchmark::DoNotOptimize(screen_figures(store));
    t.add(watch);
    state.SetIterationTime(t.wall.back());
  }
  t.report(state);
  state.counters["file_MB"] = static_cast<double>(ks::file_size_or_zero(file)) / 1e6;
}

void BM_ProgressUnchanged(benchmark::State& state) {
  const fs::path file = sessions_of(static_cast<std::size_t>(state.range(0)));
  ks::SessionRecords store(file);
  screen_figures(store);
  Timings t;
  for (auto _ : state) {
    const bench::Stopwatch watch;
    benchmark::DoNotOptimize(screen_figures(store));
    t.add(watch);
    state.SetIterationTime(t.wall.back());
  }
  t.report(state);
}

// Appends typed records to the shared file and cuts it back afterwards, so the other
// benchmarks see the file they expect.
void BM_ProgressAfterAppend(benchmark::State& state) {
  const fs::path file = sessions_of(static_cast<std::size_t>(state.range(0)));
  const auto size = ks::file_size_or_zero(file);
  const std::string& line = bench::typed_records().back();
  {
    ks::SessionRecords kept(file);
    screen_figures(kept);
    ks::append_line(file, line);
    ks::SessionRecords fresh(file);
    const auto a = kept.progress("Guest"), b = fresh.progress("Guest");
    if (a->sessions.size() != b->sessions.size() || a->keys.size() != b->keys.size() ||
        a->keys.at("e").flight_sum != b->keys.at("e").flight_sum)
      state.SkipWithError("kept figures after an append differ from a fresh read");
    if (::truncate(file.c_str(), static_cast<off_t>(size)) != 0) state.SkipWithError("truncate");
  }
  ks::SessionRecords store(file);
  screen_figures(store);
  Timings t;
  for (auto _ : state) {
    ks::append_line(file, line);
    const bench::Stopwatch watch;
    benchmark::DoNotOptimize(screen_figures(store));
    t.add(watch);
    state.SetIterationTime(t.wall.back());
  }
  if (::truncate(file.c_str(), static_cast<off_t>(size)) != 0) state.SkipWithError("truncate");
  t.report(state);
}

// The whole screen, charts and heatmap laid out, over kept tables.
void BM_ProgressScreen(benchmark::State& state) {
  const fs::path& folder =
      bench::data_folder_with_records(static_cast<std::size_t>(state.range(0)));
  bench::BenchWindow w(folder, bench::kRecordsDay, /*wait_for_reads=*/true);
  w.window->show_progress_screen();
  QApplication::processEvents();
  Timings t;
  for (auto _ : state) {
    const bench::Stopwatch watch;
    w.window->show_progress_screen();
    QApplication::processEvents();
    t.add(watch);
    state.SetIterationTime(t.wall.back());
  }
  t.report(state);
}

BENCHMARK(BM_ProgressFirstBuild)
    ->Arg(100)
    ->Arg(10000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgressUnchanged)
    ->Arg(100)
    ->Arg(10000)
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgressAfterAppend)
    ->Arg(100)
    ->Arg(10000)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgressScreen)
    ->Arg(100)
    ->Arg(10000)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
