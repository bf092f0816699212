#pragma once
// A real TypingApp on a fresh data folder, with scripted time and randomness and
// message boxes that answer at once instead of waiting for a person.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <cctype>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/console_capture.hpp"
#include "testing/scripted_random.hpp"
#include "testing/temp_dir.hpp"
#include "ui/typing_app.hpp"
#include "widget_find.hpp"

namespace ks::testing {

class TestTypingApp : public TypingApp {
 public:
  using TypingApp::TypingApp;
  std::vector<std::string> boxes;
  bool answer_yes = true;

  void show_info(const std::string& title, const std::string& text) override {
    boxes.push_back("info " + title + " | " + text);
  }
  void show_error(const std::string& title, const std::string& text) override {
    boxes.push_back("error " + title + " | " + text);
  }
  bool ask_yes_no(const std::string& title, const std::string& text) override {
    boxes.push_back("ask " + title + " | " + text);
    return answer_yes;
  }
  QString save_path;  // the save dialog's answer; empty: cancelled
  QString ask_save_file_name(const QString& title, const QString& suggested) override {
    boxes.push_back("save " + title.toStdString() + " | " + suggested.toStdString());
    return save_path;
  }
};

struct AppFixture {
  TempDir dir;
  FakeClock clock{1700000000.5};
  ScriptedRandom random;
  DeveloperMode developer_mode = DeveloperMode::off;  // as shipped, unless a test says
  ConsoleCapture console;                             // the app's console lines
  std::unique_ptr<TestTypingApp> window;

  // The app as it starts, on its first screen (the beta intro or the start screen).
  TestTypingApp& start_at_first_screen(const std::filesystem::path& folder) {
    window = std::make_unique<TestTypingApp>(folder, clock, random, developer_mode, console);
    window->show();
    QApplication::processEvents();
    return *window;
  }
  TestTypingApp& start_at_first_screen() { return start_at_first_screen(dir.path()); }
  // The app with its lesson screen opened, where most tests type.
  TestTypingApp& start(const std::filesystem::path& folder) {
    start_at_first_screen(folder).show_lesson_screen();
    QApplication::processEvents();
    return *window;
  }
  TestTypingApp& start() { return start(dir.path()); }
};

// A left click delivered like a real one, through the application's notify. A widget that
// is not there fails the test instead of crashing it.
inline void click(QWidget* widget) {
  if (!widget) throw std::runtime_error("click on a widget that is not on screen");
  const QPointF centre = QRectF(widget->rect()).center();
  const QPointF global = widget->mapToGlobal(centre);
  QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

// One key as a typist strikes it on the scripted clock: pressed at `at`, released `hold`
// seconds later. A capital letter comes with Shift.
inline void strike(QWidget* box, FakeClock& clock, char ch, double at, double hold) {
  const auto mods =
      std::isupper(static_cast<unsigned char>(ch)) ? Qt::ShiftModifier : Qt::NoModifier;
  clock.set(at);
  QTest::keyPress(box, ch, mods);
  clock.set(at + hold);
  QTest::keyRelease(box, ch, mods);
}
inline void strike(QWidget* box, FakeClock& clock, Qt::Key key, double at, double hold,
                   Qt::KeyboardModifiers mods = Qt::NoModifier) {
  clock.set(at);
  QTest::keyPress(box, key, mods);
  clock.set(at + hold);
  QTest::keyRelease(box, key, mods);
}

// Runs pending events and deletes what asked to be deleted, as the event loop would.
inline void settle() {
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

// Clicks the enabled button with that text on the shown frame and lets the next screen draw.
inline void press(TestTypingApp& w, const QString& text) {
  QPushButton* target = button(w.shown_frame(), text);
  ASSERT_NE(target, nullptr) << text.toStdString();
  ASSERT_TRUE(target->isEnabled()) << text.toStdString();
  click(target);
  settle();
}

}  // namespace ks::testing
