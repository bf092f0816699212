// Starts KeyStave: the application object with its error hook, the main window on the
// current working directory (where the typist's data lives), and the event loop.
// The data folder is locked first: a second copy in the same folder would overwrite
// the first one's settings, so it says so and leaves without writing anything.
// Built twice: KEYSTAVE_DEVELOPER_BUILD is 1 only for keystave-dev, and nothing at run
// time (no argument, variable or setting) turns the developer mode on.
#include <QMessageBox>
#include <filesystem>
#include <iostream>

#include "support/clock.hpp"
#include "support/files.hpp"
#include "support/folder_lock.hpp"
#include "support/random.hpp"
#include "ui/keystave_application.hpp"
#include "ui/termination_signals.hpp"
#include "ui/typing_app.hpp"

namespace {

constexpr ks::DeveloperMode kDeveloperMode =
    KEYSTAVE_DEVELOPER_BUILD ? ks::DeveloperMode::on : ks::DeveloperMode::off;

}  // namespace

int main(int argc, char** argv) {
  ks::KeyStaveApplication application(argc, argv, std::cout);
  const std::filesystem::path folder = std::filesystem::current_path();
  const ks::FolderLock lock(folder);
  if (lock.outcome() == ks::FolderLock::Outcome::taken) {
    QMessageBox box(QMessageBox::Warning, "KeyStave Beta",
                    "KeyStave is already running in this folder.", QMessageBox::Ok);
    box.setAccessibleName(box.text());
    box.exec();
    return 1;
  }
  if (lock.outcome() == ks::FolderLock::Outcome::held) {
    // No other copy can be mid-write: what a killed run left half-written goes.
    ks::remove_stale_temporary_files(folder);
  } else {
    std::cout << "Could not lock the data folder; another copy could write here too." << std::endl;
  }
  ks::SystemClock clock;
  ks::SeededRandom random;
  // A logout, shutdown or `kill` closes the window as its close button does; one that comes
  // while the window is being built is answered as soon as the event loop runs.
  ks::TypingApp* main_window = nullptr;
  const ks::TerminationSignals termination(
      [&main_window] {
        if (main_window) main_window->close();
      },
      application.console());
  ks::TypingApp window(folder, clock, random, kDeveloperMode);
  main_window = &window;
  window.show();
  window.activateWindow();  // so typing can start at once, also without a window manager
  return application.exec();
}
