// Every start-frame screen walked with the Tab key alone: each stop is something a screen
// reader can name, and the page shows it; each screen opens with the keyboard on one of them.
#include <gtest/gtest.h>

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
    // The screen opens with the keyboard on one of its own Tab stops.
    QWidget* given = QApplication::focusWidget();
    ASSERT_NE(given, nullptr);
    bool given_is_a_stop = false;
    // ... at the page's top, title in view, where that stop shows there; else with it in view.
    for (auto* page : w.start_frame->findChildren<QScrollArea*>()) {
      if (!page->widget()->isAncestorOf(given)) continue;
      const int y = given->mapTo(page->widget(), QPoint(0, 0)).y();
      const int top = page->verticalScrollBar()->value();
      if (y + 16 <= page->viewport()->height())
        EXPECT_EQ(top, 0) << testing::spoken_name(given).toStdString();
      else
        EXPECT_LE(y - top + given->height(), page->viewport()->height());
    }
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
    EXPECT_TRUE(given_is_a_stop) << testing::spoken_name(given).toStdString();
  }
}

}  // namespace
}  // namespace ks
