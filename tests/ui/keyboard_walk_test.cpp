// Every start-frame screen walked with the Tab key alone: each stop is something a screen
// reader can name, and the page shows it; each screen opens with the keyboard on one of them.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <functional>

#include "app_fixture.hpp"
#include "core/session_record.hpp"
#include "records/settings.hpp"
#include "testing/progress_fixture.hpp"

namespace ks {
namespace {

using testing::AppFixture;

bool visible_in(QScrollArea* page, QWidget* widget) {
  const QRect seen(widget->mapTo(page->viewport(), QPoint(0, 0)), widget->size());
  return page->viewport()->rect().contains(seen);
}

// Whether the widget's top is in view, with a little room, while its pages are at their top.
bool shows_at_top(QWidget* widget) {
  for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
    auto* page = qobject_cast<QScrollArea*>(up);
    if (page && page->widget() &&
        widget->mapTo(page->widget(), QPoint(0, 0)).y() + 16 > page->viewport()->height())
      return false;
  }
  return true;
}

TEST(KeyboardWalk, EveryTabStopIsNamedAndInView) {
  AppFixture f;
  f.dir.write(SETTINGS_FILE, R"({"beta_intro_seen": true, "start_here_prompt_seen": true,
                                 "selected_window_size": "Compact - 1000 x 600"})");
  f.dir.write(SESSIONS_FILE_NAME, testing::progress_fixture());
  auto& w = f.start_at_first_screen();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  const std::vector<std::pair<const char*, std::function<void()>>> screens = {
      {"start", [&] { w.show_start_screen(); }},
      {"my data", [&] { w.show_my_data_screen(); }},
      {"options", [&] { w.show_options_screen(); }},
      {"progress", [&] { w.show_progress_screen(); }},
      {"plan", [&] { w.show_gapp_plan_screen(); }},
      {"profiles", [&] { w.show_user_profile_screen(); }},
      {"create profile", [&] { w.show_create_profile_screen(); }},
      {"profile details", [&] { w.show_profile_details_screen(); }},
      {"general feedback", [&] { w.show_general_feedback_screen([&] { w.show_start_screen(); }); }},
      {"transparency", [&] { w.show_data_transparency_screen(); }},
      {"today", [&] { w.show_today_learning_summary_screen(); }},
  };
  for (const auto& [name, show] : screens) {
    SCOPED_TRACE(name);
    show();
    testing::settle();
    // The page opens at its top, title in view, unless the screen put the focus lower.
    QWidget* given = QApplication::focusWidget();
    for (auto* page : w.start_frame->findChildren<QScrollArea*>()) {
      const int top = page->verticalScrollBar()->value();
      if (given && page->widget()->isAncestorOf(given) && !shows_at_top(given))
        EXPECT_TRUE(visible_in(page, given)) << testing::spoken_name(given).toStdString();
      else
        EXPECT_EQ(top, 0) << (given ? testing::spoken_name(given).toStdString() : "no focus");
    }
    bool given_is_a_stop = false;
    if (QApplication::focusWidget()) QApplication::focusWidget()->clearFocus();
    QWidget* first = nullptr;
    for (int i = 0; i < 60; ++i) {
      QWidget* at = QApplication::focusWidget();
      QTest::keyClick(at ? at : static_cast<QWidget*>(&w), Qt::Key_Tab);
      QApplication::processEvents();
      QWidget* stop = QApplication::focusWidget();
      ASSERT_NE(stop, nullptr);
      if (stop == first) break;
      if (!first) first = stop;
      given_is_a_stop = given_is_a_stop || stop == given;
      EXPECT_TRUE(w.start_frame->isAncestorOf(stop)) << stop->metaObject()->className();
      EXPECT_FALSE(testing::spoken_name(stop).isEmpty()) << stop->metaObject()->className();
      // Shown whole where a page scrolls it (a stop taller than the page shows its top).
      for (QWidget* up = stop->parentWidget(); up; up = up->parentWidget()) {
        auto* page = qobject_cast<QScrollArea*>(up->parentWidget());
        if (!page || page->viewport() != up) continue;
        const QRect seen(stop->mapTo(up, QPoint(0, 0)), stop->size());
        EXPECT_TRUE(up->rect().contains(seen) || (seen.height() > up->height() && seen.top() >= 0))
            << testing::spoken_name(stop).toStdString();
      }
    }
    // The keyboard starts on a stop of the screen's own wherever the first one shows at
    // the page's top.
    if (first && shows_at_top(first)) {
      EXPECT_TRUE(given_is_a_stop);
    }
  }
}

// Opening the lesson from the start screen hands the keyboard to the input box at once:
// a screen reader hears no panel button on the way ("Sound: Off" used to take the focus
// for a moment when the page switched).
TEST(KeyboardWalk, BeginLessonsGivesTheFocusStraightToTheInputBox) {
  AppFixture f;
  f.dir.write(SETTINGS_FILE, R"({"beta_intro_seen": true, "start_here_prompt_seen": true})");
  auto& w = f.start_at_first_screen();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  QPushButton* begin = nullptr;
  for (auto* b : w.start_frame->findChildren<QPushButton*>())
    if (b->text() == "Begin Lessons") begin = b;
  ASSERT_NE(begin, nullptr);
  begin->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), begin);
  std::vector<QWidget*> focused;
  QObject listening;  // ends the connection before `focused` goes
  QObject::connect(qApp, &QApplication::focusChanged, &listening,
                   [&](QWidget*, QWidget* now) { focused.push_back(now); });
  QTest::keyClick(begin, Qt::Key_Return);
  testing::settle();
  ASSERT_FALSE(focused.empty());
  for (QWidget* now : focused)
    EXPECT_EQ(now, w.lesson_frame->input_box)
        << (now ? testing::spoken_name(now).toStdString() : "no focus");
}

}  // namespace
}  // namespace ks
