// The key press and release handlers with typing tones on, against a sound device that
// takes 50 ms per tone, beside the same handlers with tones off. The handlers only hand
// a tone to the audio thread, so the two medians should match.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "../tests/flow/fakes.hpp"
#include "flow/app_controller.hpp"
#include "flow/tone_player.hpp"
#include "support/console.hpp"
#include "support/random.hpp"
#include "testing/temp_dir.hpp"

namespace {

using Clock = std::chrono::steady_clock;

class SlowSink final : public ks::ToneSink {
 public:
  void play(const ks::Tone&) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
};

// Arguments: tones on (1) or off (0); real file writes (1) or a missing folder where every
// write fails at once (0), which leaves the handlers' own work.
void BM_KeyPairWithTones(benchmark::State& state) {
  const bool sound = state.range(0) == 1;
  const bool with_files = state.range(1) == 1;
  ks::testing::TempDir folder;
  ks::DiscardConsole quiet;
  ks::SystemClock clock;
  ks::SeededRandom random(7);
  ks::testing::RecordingShellWindow window;
  ks::testing::RecordingLessonView view;
  SlowSink sink;
  ks::QueuedTonePlayer player(sink);
  ks::AppController app(with_files ? folder.path() : folder.path() / "missing", clock, random,
                        window, ks::DeveloperMode::off, quiet);
  app.load_settings();
  app.attach_lesson_view(view);
  app.set_tone_player(player);
  app.state.sound_enabled = sound;
  app.state.target_text = "The quick brown fox jumps over the lazy dog near the riverbank";
  const std::string& target = app.state.target_text;

  std::vector<double> micros;
  std::size_t typed = 0;
  for (auto _ : state) {
    if (typed == 50) {
      state.PauseTiming();
      app.state.clear_capture_state();
      view.input.clear();
      typed = 0;
      state.ResumeTiming();
    }
    const std::string ch(1, target[typed]);
    const ks::KeyInput key{ch == " " ? "space" : ch, ch, static_cast<int>(target[typed])};
    const auto start = Clock::now();
    app.key_pressed(key);
    view.input += ch;
    app.check_text(key);
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    ++typed;
  }
  std::sort(micros.begin(), micros.end());
  const auto at = [&](double q) {
    return micros[std::min(micros.size() - 1, static_cast<std::size_t>(q * micros.size()))];
  };
  state.counters["median_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = micros.back();
  state.SetLabel(std::string(sound ? "tones on" : "tones off") +
                 (with_files ? ", file writes" : ", writes failing at once"));
}
BENCHMARK(BM_KeyPairWithTones)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
