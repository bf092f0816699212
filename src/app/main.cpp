// Starts KeyStave: the application object with its error hook, the main window on the
// current working directory (where the typist's data lives), and the event loop.
#include <filesystem>

#include "support/clock.hpp"
#include "support/random.hpp"
#include "ui/keystave_application.hpp"
#include "ui/typing_app.hpp"

int main(int argc, char** argv) {
  ks::KeyStaveApplication application(argc, argv);
  ks::SystemClock clock;
  ks::SeededRandom random;
  ks::TypingApp window(std::filesystem::current_path(), clock, random);
  window.show();
  window.activateWindow();  // so typing can start at once, also without a window manager
  return application.exec();
}
