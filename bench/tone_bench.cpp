// The key press and release handlers with typing tones on, against a sound device that
// takes 50 ms per tone, beside the same handlers with tones off. The handlers only hand
// a tone to the audio thread, so the two medians should match.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "../tests/flow/fakes.hpp"
#include "flow/controller/app_controller.hpp"
#include "flow/services/tone_player.hpp"
#include "key_pair_timing.hpp"
#include "support/console.hpp"
#include "support/random.hpp"
#include "testing/state_seam.hpp"
#include "testing/temp_dir.hpp"

namespace {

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
  ks::StateSeam::state(app).sound_enabled = sound;
  ks::bench::time_key_pairs(state, app, view);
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
