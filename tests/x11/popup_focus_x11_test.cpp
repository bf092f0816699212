// The summary popup closing on a real X server without a window manager (see
// run_under_xvfb): the keyboard goes back to the window, not to no window at all.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "app_fixture.hpp"
#include "records/settings.hpp"
#include "widget_find.hpp"

namespace ks {
namespace {

TEST(X11Popup, ClosingTheSummaryPopupGivesTheKeyboardBackToTheWindow) {
  if (!qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
    GTEST_SKIP() << "Qt is not on an X server; run through tests/x11/run_under_xvfb";
  for (const char* choice : {"Open Summary", "Not Now"}) {
    SCOPED_TRACE(choice);
    testing::AppFixture f;
    f.dir.write(SETTINGS_FILE, R"({"beta_intro_seen": true, "start_here_prompt_seen": true,
                                   "result_cards_enabled": false})");
    auto& w = f.start();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Without a window manager the keyboard follows the pointer once no window has it,
    // so the pointer is kept off the window: only an explicit focus reaches it.
    const QRect screen = w.screen()->geometry();
    QPoint away = screen.bottomRight();
    for (const QPoint corner : {screen.topRight(), screen.bottomLeft()})
      if (w.frameGeometry().contains(away)) away = corner;
    ASSERT_FALSE(w.frameGeometry().contains(away)) << "the window fills the screen";
    QCursor::setPos(away);

    QWidget* box = w.lesson_frame->input_box;
    box->setFocus();
    double t = f.clock.peek();
    for (const char ch : w.state().target_text) {
      testing::strike(box, f.clock, ch, t, 0.09);
      t += 0.25;
    }
    QApplication::processEvents();
    w.show_start_screen();
    w.show_today_summary_hint_if_needed();
    ASSERT_TRUE(w.today_summary_hint);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.today_summary_hint));
    QPushButton* press = testing::button(w.today_summary_hint, choice);
    ASSERT_NE(press, nullptr);
    press->setFocus();
    QTest::keyClick(press, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &w; }, 2000))
        << "the keyboard went to " << QApplication::activeWindow();
  }
}

}  // namespace
}  // namespace ks
