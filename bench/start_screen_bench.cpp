// Building the start screen in a real window on the offscreen platform, over a data
// folder whose session file holds 100 or 10,000 realistic records (about half a
// megabyte each). Each build clears the start frame, reads the current profile's
// testing time and builds both columns; the layout is settled before the clock stops.
// BM_StartScreen times the rebuilds of a running app (the session table kept from the
// start-up read); BM_StartScreenNothingKept forgets every kept table first.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <memory>

#include "../tests/flow/fakes.hpp"
#include "bench_window.hpp"
#include "core/session_record.hpp"
#include "records/session_store.hpp"
#include "records/settings.hpp"
#include "records/summary_performance.hpp"
#include "support/console.hpp"
#include "support/files.hpp"
#include "typed_sessions.hpp"

namespace {

namespace fs = std::filesystem;

// The start screen first: the settings say the introductions were seen.
const fs::path& with_introductions_seen(const fs::path& folder) {
  ks::replace_file_atomically(folder / ks::SETTINGS_FILE,
                              R"({"beta_intro_seen": true, "start_here_prompt_seen": true})");
  return folder;
}

struct Window : bench::BenchWindow {
  explicit Window(const fs::path& folder)
      : BenchWindow(with_introductions_seen(folder), 1'800'000'000.0, /*wait_for_reads=*/true) {}

  double time_one_build() {
    const bench::Stopwatch watch;
    window->show_start_screen();
    QApplication::processEvents();
    return watch.wall_seconds();
  }
};

void report(benchmark::State& state, const fs::path& folder, const std::vector<double>& wall) {
  state.counters["median_ms"] = bench::median_ms(wall);
  state.counters["file_MB"] =
      static_cast<double>(ks::file_size_or_zero(ks::sessions_file_path(folder))) / 1e6;
}

void BM_StartScreen(benchmark::State& state) {
  const fs::path& folder =
      bench::data_folder_with_records(static_cast<std::size_t>(state.range(0)));
  Window w(folder);
  std::vector<double> wall;
  for (auto _ : state) {
    wall.push_back(w.time_one_build());
    state.SetIterationTime(wall.back());
  }
  report(state, folder, wall);
}

// What the first start screen of a run costs before the background read has kept
// anything: the testing-progress figures read through a store that has seen nothing.
void BM_StartScreenNothingKept(benchmark::State& state) {
  const fs::path& folder =
      bench::data_folder_with_records(static_cast<std::size_t>(state.range(0)));
  Window w(folder);
  std::vector<double> wall;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    ks::SessionStore cold(ks::sessions_file_path(folder));
    benchmark::DoNotOptimize(ks::get_performance_summary(cold, "Guest"));
    const double card =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    wall.push_back(card + w.time_one_build());
    state.SetIterationTime(wall.back());
  }
  report(state, folder, wall);
}

BENCHMARK(BM_StartScreen)
    ->Arg(100)
    ->Arg(10000)
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartScreenNothingKept)
    ->Arg(100)
    ->Arg(10000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
