/*
 * Checks the hover-note helper against a real button in a shown window. Entering the button arms a
 * pending note without opening one, and leaving disarms it. A shown note sits offset below and to
 * the right of the button, and is frameless, 9-point, width-capped and styled. A second note
 * replaces the first, long text wraps into a narrow, tall note, and a note scheduled for a widget
 * deleted before the timer fires opens nothing. Each test builds its own fixture, so no note or
 * timer carries over between tests.
 */
#include "ui/tooltips.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <memory>

namespace ks {
namespace {

// Members are built in declaration order, so the window exists before the button takes it as
// parent. The window owns the button through Qt parenting; deleting the button first simply
// removes it from the window's children.
struct TooltipFixture {
  QWidget window;
  QPushButton* button = new QPushButton("Back", &window);
  Tooltips tooltips;
  TooltipFixture() {
    window.resize(300, 200);
    button->setGeometry(40, 30, 100, 24);
    window.show();
    // Handles the show so the window is laid out and placed before tests read global positions
    // through mapToGlobal.
    QApplication::processEvents();
  }
};

TEST(Tooltips, EnterSchedulesLeaveCancels) {
  TooltipFixture f;
  f.tooltips.add_tooltip(f.button, "first");
  f.tooltips.add_tooltip(f.button, "Return to the previous screen.");
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(f.button, &enter);
  EXPECT_TRUE(f.tooltips.tooltip_pending());
  EXPECT_EQ(f.tooltips.tooltip_window(), nullptr);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(f.button, &leave);
  EXPECT_FALSE(f.tooltips.tooltip_pending());
  // The hover delay is pinned here, so any change to the timing shows up in this test.
  EXPECT_EQ(Tooltips::DELAY_MS, 900);
}

TEST(Tooltips, NoteOpensBelowAndRightOfTheWidgetInThePanelColours) {
  TooltipFixture f;
  f.tooltips.show_tooltip(f.button, "Return to the previous screen.");
  QLabel* note = f.tooltips.tooltip_window();
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->text(), "Return to the previous screen.");
  // The note sits at the button's global top-left plus (20, 32): 20 to the right, and down by the
  // button's 24-pixel height plus an 8-pixel gap.
  EXPECT_EQ(note->pos(), f.button->mapToGlobal(QPoint(0, 0)) + QPoint(20, 24 + 8));
  EXPECT_TRUE(note->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(note->font().pointSize(), 9);
  // The width stays within a 220-pixel wrap length plus 17 pixels of slack.
  EXPECT_LE(note->width(), 220 + 16 + 1);
  EXPECT_NE(note->styleSheet().indexOf("#1B4F5A"), -1);
  f.tooltips.show_tooltip(f.button, "second");  // replaces, never stacks
  EXPECT_EQ(f.tooltips.tooltip_window()->text(), "second");
  f.tooltips.hide_tooltip();
  EXPECT_EQ(f.tooltips.tooltip_window(), nullptr);
}

TEST(Tooltips, LongTextWrapsWithinTheWrapLength) {
  TooltipFixture f;
  f.tooltips.show_tooltip(f.button, QString("word ").repeated(60));
  ASSERT_NE(f.tooltips.tooltip_window(), nullptr);
  EXPECT_LE(f.tooltips.tooltip_window()->width(), 220 + 16 + 1);
  // Sixty repeated words cannot fit on one line within that width, so the wrapped note must be
  // taller than 40 pixels.
  EXPECT_GT(f.tooltips.tooltip_window()->height(), 40);
}

TEST(Tooltips, WidgetDestroyedBeforeTheDelayShowsNothing) {
  TooltipFixture f;
  f.tooltips.schedule_tooltip(f.button, "text");
  delete f.button;
  f.tooltips.show_pending_tooltip();  // what the timer does when it fires
  EXPECT_EQ(f.tooltips.tooltip_window(), nullptr);
}

}  // namespace
}  // namespace ks
