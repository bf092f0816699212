// One sentence's completion through the real lesson flow: the last key of a sentence
// typed by a simulated typist (mistakes corrected on the way) sets off the analysis,
// the record's append, the settings and state writes, the debug events and the choice
// of the next sentence, with real files in a data folder whose session file already
// holds 100 or 10,000 realistic records (about half a megabyte each). Only the last
// key press and release are timed (manual time); the rest is typed between timings.
// Peak memory is the resident high-water mark while the completions run.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iostream>
#include <memory>

#include "bench_lesson.hpp"
#include "support/console.hpp"
#include "typed_sessions.hpp"

namespace {

namespace fs = std::filesystem;

using Lesson = bench::BenchLesson;

// Types a sentence and times its completion into `wall`; false (the run marked failed)
// when the last key did not complete it.
bool time_one_completion(benchmark::State& state, Lesson& lesson, std::vector<double>& wall) {
  const std::string last = lesson.type_all_but_last();
  const auto seconds = lesson.complete(last);
  if (!seconds) {
    state.SkipWithError("the last key did not complete the sentence");
    return false;
  }
  state.SetIterationTime(*seconds);
  wall.push_back(*seconds);
  return true;
}

// Completions one after another in one run of the app, the start-up reads done.
void BM_Completion(benchmark::State& state) {
  const fs::path& folder =
      bench::data_folder_with_records(static_cast<std::size_t>(state.range(0)));
  Lesson lesson(folder);
  lesson.app.wait_for_session_file_reads();
  // The run's first completion reads the newest records afresh; the rest read appends.
  lesson.complete(lesson.type_all_but_last());
  bench::reset_peak_memory();
  std::vector<double> wall;
  for (auto _ : state)
    if (!time_one_completion(state, lesson, wall)) return;
  state.counters["median_ms"] = bench::median_ms(wall);
  state.counters["max_ms"] = *std::max_element(wall.begin(), wall.end()) * 1e3;
  state.counters["peak_MB"] = bench::peak_memory_mb();
  state.counters["file_MB"] =
      static_cast<double>(ks::file_size_or_zero(ks::sessions_file_path(folder))) / 1e6;
}

// The first completion after start-up (a new app, so a new session store: nothing kept). With
// argument 1 the background reads of start-up have finished (a typist takes seconds over the first
// sentence); with 0 the sentence is done at once and completion waits for them.
void BM_FirstCompletion(benchmark::State& state) {
  const fs::path& folder =
      bench::data_folder_with_records(static_cast<std::size_t>(state.range(0)));
  const bool reads_done = state.range(1) == 1;
  std::vector<double> wall;
  for (auto _ : state) {
    auto lesson = std::make_unique<Lesson>(folder);
    if (reads_done) lesson->app.wait_for_session_file_reads();
    if (!time_one_completion(state, *lesson, wall)) return;
  }
  state.counters["median_ms"] = bench::median_ms(wall);
  state.SetLabel(reads_done ? "start-up reads done" : "sentence done at once");
}

BENCHMARK(BM_Completion)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstCompletion)
    ->Args({100, 1})
    ->Args({10000, 1})
    ->Args({100, 0})
    ->Args({10000, 0})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
