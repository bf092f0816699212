// One character key press plus its release through the real capture handlers, with the
// real file writes (the settings file with the key counter, the last-known state) in a
// temporary folder and a recording view. Key times are read when the handlers run, so
// the time spent here delays the stamps of the keys queued behind.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "../tests/flow/fakes.hpp"
#include "flow/app_controller.hpp"
#include "key_pair_timing.hpp"
#include "support/console.hpp"
#include "support/files.hpp"
#include "support/json.hpp"
#include "support/random.hpp"
#include "testing/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using BenchFolder = ks::testing::TempDir;

// With argument 0 the data folder does not exist: every write fails at once, which
// leaves the handlers' own work.
void BM_CharacterPressAndRelease(benchmark::State& state) {
  BenchFolder folder;
  ks::DiscardConsole quiet;
  ks::SystemClock clock;
  ks::SeededRandom random(7);
  ks::testing::RecordingShellWindow window;
  ks::testing::RecordingLessonView view;
  const bool with_files = state.range(0) == 1;
  ks::AppController app(with_files ? folder.path() : folder.path() / "missing", clock, random,
                        window, ks::DeveloperMode::off, quiet);
  app.load_settings();
  app.attach_lesson_view(view);
  ks::bench::time_key_pairs(state, app, view);
  state.SetLabel(with_files ? "with file writes" : "writes failing at once");
}
BENCHMARK(BM_CharacterPressAndRelease)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);

// The two writes of a key pair on their own: the atomic replace as the product does it
// (temporary file, fsync, rename) against the same steps without the fsync.
void write_without_fsync(const fs::path& path, const std::string& content) {
  const fs::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary);
    out << content;
  }
  fs::rename(temporary, path);
}

void BM_AtomicReplace(benchmark::State& state) {
  BenchFolder folder;
  const bool fsync = state.range(0) == 1;
  const std::string content = ks::dumps_indent(ks::Json{{"padding", std::string(900, 'x')}}, 4);
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (fsync) {
      ks::replace_file_atomically(folder.path() / "settings.json", content);
    } else {
      write_without_fsync(folder.path() / "settings.json", content);
    }
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  ks::bench::report_percentiles(state, micros);
  state.SetLabel(fsync ? "with fsync" : "without fsync");
}
BENCHMARK(BM_AtomicReplace)->Arg(1)->Arg(0)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
