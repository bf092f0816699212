#pragma once
// A controller on a fresh data folder with a scripted clock and randomness, recording
// views and a captured console.
#include <memory>

#include "fakes.hpp"
#include "flow/controller/app_controller.hpp"
#include "testing/console_capture.hpp"
#include "testing/scripted_random.hpp"
#include "testing/temp_dir.hpp"

namespace ks::testing {

struct ControllerFixture {
  TempDir dir;
  FakeClock clock{1700000000.5};
  ScriptedRandom random;
  RecordingShellWindow window;
  RecordingLessonView view;
  RecordingTonePlayer tones;
  testing::ConsoleCapture console;  // the controller's console lines
  std::unique_ptr<AppController> app;

  // Builds the controller as start-up does: defaults, settings, lesson screen, sentence.
  AppController& start(const std::filesystem::path& folder) {
    app =
        std::make_unique<AppController>(folder, clock, random, window, DeveloperMode::off, console);
    app->load_settings();
    app->attach_lesson_view(view);
    app->set_tone_player(tones);
    app->choose_first_sentence();
    return *app;
  }
  AppController& start() { return start(dir.path()); }
};

}  // namespace ks::testing
