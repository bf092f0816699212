#pragma once
// The lesson flow as the window starts it, without widgets, over a bench data folder,
// with a simulated typist and timers on the typist's clock: for the benchmarks that time
// a sentence's completion.
#include <filesystem>
#include <optional>
#include <string>

#include "../tests/flow/fakes.hpp"
#include "flow/controller/app_controller.hpp"
#include "simulation/typing_simulation.hpp"
#include "support/console.hpp"
#include "support/text.hpp"
#include "typed_sessions.hpp"

namespace bench {

struct BenchLesson {
  ks::FakeClock clock{1'800'000'000.0};
  ks::SeededRandom random{11};
  ks::testing::RecordingShellWindow window;
  ks::testing::RecordingLessonView view;
  ks::DiscardConsole quiet;  // the flow prints a block per key and per sentence
  ks::ClockTimers timers{clock};
  ks::AppController app;
  ks::SimulatedTypist typist{app, view.input, clock, random,
                             ks::TypistProfile{.wpm = 45, .error_rate = 0.03, .slow_pairs = {}}};

  explicit BenchLesson(const std::filesystem::path& folder)
      : app(folder, clock, random, window, ks::DeveloperMode::off, quiet) {
    app.load_settings();
    app.attach_lesson_view(view);
    app.attach_timers(timers);
    app.choose_first_sentence();
    app.record_app_started();
  }

  // Types the sentence but its last character; returns that character.
  std::string type_all_but_last() {
    const std::u32string target = ks::decode_utf8(app.state().target_text);
    typist.begin_sentence();
    typist.type_characters(ks::encode_utf8(target.substr(0, target.size() - 1)));
    return ks::encode_utf8(target.substr(target.size() - 1));
  }

  // Wall seconds from the last key's press to the saved record. A completion held for
  // the read-ahead runs as soon as the read-ahead ends (the window's poll every 100 ms is
  // not counted); `held` says whether it was. Nullopt when the key did not complete the
  // sentence.
  std::optional<double> complete(const std::string& last, bool* held = nullptr) {
    const long long before = app.state().session_count;
    const Stopwatch watch;
    typist.type_key(last);
    const bool was_held = app.completion_held();
    if (was_held) {
      app.wait_for_session_file_reads();
      clock.advance(0.1);
      timers.run_due();
    }
    const double seconds = watch.wall_seconds();
    if (held) *held = was_held;
    typist.pause_to_read();
    if (app.state().session_count != before + 1) return std::nullopt;
    return seconds;
  }
};

}  // namespace bench
