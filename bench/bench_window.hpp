#pragma once
// The program's real window over a bench data folder, on the offscreen platform, for the
// benchmarks that time its screens.
#include <QApplication>
#include <QFile>
#include <filesystem>
#include <memory>

#include "../tests/flow/fakes.hpp"
#include "../tests/ui/offscreen_screen.hpp"
#include "support/console.hpp"
#include "ui/typing_app.hpp"

namespace bench {

// The one application of a benchmark run.
inline QApplication& offscreen_application() {
  static int argc = 1;
  static char name[] = "keystave_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // The screen a typist's window stands on, not the platform's 800 x 600, which would
    // narrow the window and time other layouts than a typist sees.
    static const QString screen = ks::testing::choose_laptop_offscreen_screen();
    auto* made = new QApplication(argc, argv);
    if (!screen.isEmpty()) QFile::remove(screen);  // read when the application was made
    return made;
  }();
  return *app;
}

// The window made, shown and laid out on its first screen; with `wait_for_reads`, also
// once the start-up read-ahead has ended.
struct BenchWindow {
  ks::FakeClock clock;
  ks::SeededRandom random{5};
  ks::DiscardConsole quiet;  // the window's console lines
  std::unique_ptr<ks::TypingApp> window;

  BenchWindow(const std::filesystem::path& folder, double now, bool wait_for_reads) : clock(now) {
    offscreen_application();
    window = std::make_unique<ks::TypingApp>(folder, clock, random, ks::DeveloperMode::off, quiet);
    window->show();
    if (wait_for_reads) window->app().wait_for_session_file_reads();
    QApplication::processEvents();
  }
  ks::AppController& app() { return window->app(); }
};

}  // namespace bench
