// The compact window (1000 x 600) on a first run: what a typist must read or press first
// is shown whole, not crushed under its neighbours or below the fold.
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "records/settings.hpp"

namespace ks {
namespace {

using testing::AppFixture;
using testing::settle;

constexpr const char* kCompact = R"("selected_window_size": "Compact - 1000 x 600")";

// The part of `widget` that shows through its ancestors, in its own coordinates.
QRect shown_part(QWidget* widget) { return widget->visibleRegion().boundingRect(); }

TEST(CompactWindow, FeedbackHintShowsWholeUnderTheGuideButtons) {
  AppFixture f;
  f.dir.write(SETTINGS_FILE, std::string("{\"beta_intro_seen\": true, ") + kCompact + "}");
  auto& w = f.start_at_first_screen();
  w.show_lesson_screen();
  settle();
  ASSERT_EQ(w.size(), QSize(1000, 600));
  ASSERT_NE(w.feedback_hint_frame, nullptr);

  const QList<QWidget*> parts = w.feedback_hint_frame->findChildren<QWidget*>();
  ASSERT_EQ(parts.size(), 4);  // the card, its heading, its text and "Got it!"
  for (QWidget* part : parts) {
    SCOPED_TRACE(part->metaObject()->className() + (" " + part->accessibleName().toStdString()));
    const int needed =
        part->hasHeightForWidth() ? part->heightForWidth(part->width()) : part->sizeHint().height();
    EXPECT_GE(part->height(), needed);
    EXPECT_EQ(shown_part(part), part->rect());
  }
  // Nothing of the hint lies over anything else.
  for (QWidget* a : parts) {
    for (QWidget* b : parts) {
      if (a == b || a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
      EXPECT_FALSE(a->geometry().intersects(b->geometry())) << a->accessibleName().toStdString();
    }
  }
  // The guide panel's own buttons stay whole above it.
  GuidePanel* panel = w.lesson_frame->coach_panel;
  for (QWidget* button : {static_cast<QWidget*>(panel->coach_sound_button),
                          static_cast<QWidget*>(panel->coach_result_card_button),
                          static_cast<QWidget*>(panel->coach_feedback_button)}) {
    EXPECT_EQ(shown_part(button), button->rect()) << button->accessibleName().toStdString();
  }
}

TEST(CompactWindow, BetaIntroContinueIsShownWithoutScrolling) {
  AppFixture f;
  f.dir.write(SETTINGS_FILE, std::string("{") + kCompact + "}");
  auto& w = f.start_at_first_screen();
  settle();
  ASSERT_EQ(w.size(), QSize(1000, 600));
  QPushButton* next = testing::button(w.start_frame, "Continue to KeyStave");
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->hasFocus());
  EXPECT_EQ(shown_part(next), next->rect());
  // The page scrolled to the focused button no further than the top spacing: the welcome
  // stays whole above it.
  QLabel* title = testing::label(w.start_frame, "Welcome to the KeyStave Beta Test!");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(shown_part(title), title->rect());
}

}  // namespace
}  // namespace ks
