#pragma once
// Times one character key press plus its release through the controller's real capture
// handlers, a key per benchmark iteration, and reports the median, 99th percentile and
// maximum in microseconds. The sentence is typed up to 50 characters and then started
// again (outside the timing), so the logs stay as small as in real sentences and
// completion never runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "../tests/flow/fakes.hpp"
#include "flow/controller/app_controller.hpp"
#include "testing/state_seam.hpp"

namespace ks::bench {

// Counters named `{prefix}median_us`, `{prefix}p99_us` and `{prefix}max_us`.
inline void report_percentiles(benchmark::State& state, std::vector<double>& micros,
                               const std::string& prefix = "") {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  const auto at = [&](double q) {
    return micros[std::min(micros.size() - 1, static_cast<std::size_t>(q * micros.size()))];
  };
  state.counters[prefix + "median_us"] = at(0.5);
  state.counters[prefix + "p99_us"] = at(0.99);
  state.counters[prefix + "max_us"] = micros.back();
}

inline void time_key_pairs(benchmark::State& state, AppController& app,
                           testing::RecordingLessonView& view) {
  using Clock = std::chrono::steady_clock;
  StateSeam::state(app).target_text =
      "The quick brown fox jumps over the lazy dog near the riverbank";
  const std::string& target = app.state().target_text;
  std::vector<double> micros;
  std::size_t typed = 0;
  for (auto _ : state) {
    if (typed == 50) {
      state.PauseTiming();
      StateSeam::clear_capture(app);
      view.input.clear();
      typed = 0;
      state.ResumeTiming();
    }
    const std::string ch(1, target[typed]);
    const KeyInput key{ch == " " ? "space" : ch, ch, static_cast<int>(target[typed])};
    const auto start = Clock::now();
    app.key_pressed(key);
    view.input += ch;
    app.check_text(key);
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    ++typed;
  }
  report_percentiles(state, micros);
}

}  // namespace ks::bench
