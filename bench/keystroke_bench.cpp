// One character key press plus its release through the real capture handlers, with the
// real file writes (the settings file with the key counter, the last-known state) in a
// temporary folder and a recording view. Key times are read when the handlers run, so
// the time spent here delays the stamps of the keys queued behind. Also: how late inside
// its own handler a key is stamped, and how far the recorded dwell is from the true one,
// on a quiet disk and on one kept busy.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../tests/flow/fakes.hpp"
#include "flow/controller/app_controller.hpp"
#include "key_pair_timing.hpp"
#include "support/console.hpp"
#include "support/files.hpp"
#include "support/json.hpp"
#include "support/random.hpp"
#include "testing/state_seam.hpp"
#include "testing/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using BenchFolder = ks::testing::TempDir;

// With argument 0 the data folder does not exist: every write fails at once, which
// leaves the handlers' own work. Arguments 2 and 3 are 0 and 1 with spoken feedback on
// every word, so the remarks for a screen reader are built and handed to the view.
void BM_CharacterPressAndRelease(benchmark::State& state) {
  BenchFolder folder;
  ks::DiscardConsole quiet;
  ks::SystemClock clock;
  ks::SeededRandom random(7);
  ks::testing::RecordingShellWindow window;
  ks::testing::RecordingLessonView view;
  const bool with_files = (state.range(0) & 1) != 0;
  const bool spoken = (state.range(0) & 2) != 0;
  ks::AppController app(with_files ? folder.path() : folder.path() / "missing", clock, random,
                        window, ks::DeveloperMode::off, quiet);
  app.load_settings();
  app.attach_lesson_view(view);
  if (spoken) app.choose_spoken_feedback("every word");
  ks::bench::time_key_pairs(state, app, view);
  state.SetLabel(std::string(with_files ? "with file writes" : "writes failing at once") +
                 (spoken ? ", spoken feedback on every word" : ""));
}
BENCHMARK(BM_CharacterPressAndRelease)
    ->Arg(1)
    ->Arg(3)
    ->Arg(0)
    ->Arg(2)
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);

// The clock the handlers read, on the steady clock, noting when it was first read after
// being armed.
class StampClock final : public ks::Clock {
 public:
  double now() override {
    const auto t = std::chrono::steady_clock::now();
    if (!first_read) first_read = t;
    return seconds(t);
  }
  void arm() { first_read.reset(); }
  static double seconds(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
  }
  std::optional<std::chrono::steady_clock::time_point> first_read;
};

// A slow file system stand-in: while it lives, another writer keeps the disk under the
// folder busy with 4 MB writes, each flushed with fsync, so the handlers' own writes wait
// behind them as they would on a slow or loaded disk.
class BusyDisk {
 public:
  BusyDisk(const fs::path& folder, bool busy) {
    if (!busy) return;
    worker_ = std::thread([this, path = folder / "busy.bin"] {
      const std::string block(4 << 20, 'x');
      while (!stop_) {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) return;
        std::fwrite(block.data(), 1, block.size(), out);
        std::fflush(out);
        ::fsync(fileno(out));
        std::fclose(out);
      }
    });
  }
  ~BusyDisk() {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
  }
  BusyDisk(const BusyDisk&) = delete;
  BusyDisk& operator=(const BusyDisk&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

double micros_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::micro>(to - from).count();
}

// Per key: the time from entering each handler to its clock read (the stamp's delay),
// and the true dwell (handler entry to handler entry) minus the dwell recorded in the
// keystroke log. With argument 1 the disk is kept busy.
void BM_KeyStampAccuracy(benchmark::State& state) {
  BenchFolder folder;
  ks::DiscardConsole quiet;
  StampClock clock;
  ks::SeededRandom random(7);
  ks::testing::RecordingShellWindow window;
  ks::testing::RecordingLessonView view;
  ks::AppController app(folder.path(), clock, random, window, ks::DeveloperMode::off, quiet);
  app.load_settings();
  app.attach_lesson_view(view);
  ks::StateSeam::state(app).target_text =
      "The quick brown fox jumps over the lazy dog near the riverbank";
  const std::string target = app.state().target_text;
  const BusyDisk disk(folder.path(), state.range(0) == 1);
  std::vector<double> press_delay, release_delay, dwell_error;
  std::size_t typed = 0;
  for (auto _ : state) {
    if (typed == 50) {
      ks::StateSeam::clear_capture(app);
      view.input.clear();
      typed = 0;
    }
    const std::string ch(1, target[typed]);
    const ks::KeyInput key{ch == " " ? "space" : ch, ch, static_cast<int>(target[typed])};
    clock.arm();
    const auto pressed = Clock::now();
    app.key_pressed(key);
    press_delay.push_back(micros_between(pressed, *clock.first_read));
    view.input += ch;
    clock.arm();
    const auto released = Clock::now();
    app.check_text(key);
    release_delay.push_back(micros_between(released, *clock.first_read));
    const double recorded = *app.capture().keystroke_log().back().dwell_time * 1e6;
    dwell_error.push_back(micros_between(pressed, released) - recorded);
    ++typed;
  }
  ks::bench::report_percentiles(state, press_delay, "press_stamp_");
  ks::bench::report_percentiles(state, release_delay, "release_stamp_");
  ks::bench::report_percentiles(state, dwell_error, "dwell_error_");
  state.SetLabel(state.range(0) == 1 ? "disk kept busy" : "quiet disk");
}
BENCHMARK(BM_KeyStampAccuracy)->Arg(0)->Arg(1)->Iterations(2000)->Unit(benchmark::kMicrosecond);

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
