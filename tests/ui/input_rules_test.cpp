// Rules every window follows, through real widgets: Return and keypad Enter press the
// focused button, the wizard's window-wide keys leave a focused button alone and Escape
// leaves the wizard, and the mouse wheel never changes a drop-down.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QWheelEvent>
#include <functional>

#include "app_fixture.hpp"
#include "records/settings.hpp"
#include "widget_find.hpp"

namespace ks {
namespace {

using testing::AppFixture;
using testing::button;
using testing::label;
using testing::settle;
using testing::TestTypingApp;

// One Enter-style key as the tests strike it: a label for SCOPED_TRACE, the Qt key code and the
// modifiers sent with it.
struct EnterKey {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};
// Keypad Enter arrives as Key_Enter together with KeypadModifier, so each loop over this table
// runs every check once for each key.
const EnterKey kEnterKeys[] = {{"Return", Qt::Key_Return, Qt::NoModifier},
                               {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier}};

// Focuses the button showing `text` on the shown frame and strikes the key on it.
void strike_on_button(TestTypingApp& w, const QString& text, const EnterKey& key) {
  QPushButton* target = button(w.shown_frame(), text);
  // A fatal assertion in a void helper returns only from the helper, and the calling test carries
  // on with its next step.
  ASSERT_NE(target, nullptr) << text.toStdString();
  // The focus is given with a keyboard reason, the way a typist reaching the button with Tab would
  // give it.
  target->setFocus(Qt::TabFocusReason);
  QTest::keyClick(target, key.key, key.modifiers);
  // The caller checks which screen is shown only after settle() returns.
  settle();
}

TEST(ReturnKey, ReturnAndKeypadEnterPressTheFocusedButtonOnEveryScreen) {
  for (const EnterKey& key : kEnterKeys) {
    SCOPED_TRACE(key.name);
    // A fresh fixture for each key, so the second key also starts at the first screen with the
    // intro not yet seen.
    AppFixture f;
    TestTypingApp& w = f.start_at_first_screen();
    w.activateWindow();
    // The test stops here if the window never becomes active, because the keys below are struck on
    // its focused widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    strike_on_button(w, "Continue to KeyStave", key);
    // Continue records the intro as seen and leads to the start screen with its Main Actions.
    EXPECT_TRUE(w.state().beta_intro_seen);
    EXPECT_NE(label(w.start_frame, "Main Actions"), nullptr);
    strike_on_button(w, "Begin Lessons", key);
    EXPECT_EQ(w.shown_frame(), w.lesson_frame);
    strike_on_button(w, "Back to Start", key);
    EXPECT_EQ(w.shown_frame(), w.start_frame);
    // The options screen is opened directly; only its Back button is struck with the key.
    w.show_options_screen();
    settle();
    strike_on_button(w, "Back", key);
    EXPECT_NE(label(w.start_frame, "Main Actions"), nullptr);
  }
}

TEST(ReturnKey, AHeldReturnPressesTheButtonOnce) {
  AppFixture f;
  TestTypingApp& w = f.start();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  QPushButton* target = w.lesson_frame->coach_panel->coach_sound_button;
  const bool sound = w.state().sound_enabled;
  target->setFocus();
  // The press has no release; the second press is marked as auto-repeat by the last argument,
  // true, and carries Return's text "\r".
  QTest::keyPress(target, Qt::Key_Return);
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
  QApplication::sendEvent(target, &repeat);
  settle();
  EXPECT_EQ(w.state().sound_enabled, !sound);  // toggled once, not twice
}

// One key tried on step 3 of the wizard, with the outcome expected after it.
struct WizardCase {
  const char* what;
  const char* button;  // focused before the key; empty: the wizard's own focus
  Qt::Key key;
  const char* step;  // the page shown after; empty: the wizard is gone
  bool lesson;       // gone into the lesson screen (else to the start screen)
};

// Returns the first label in the wizard frame whose text begins "Step ", or "" when there is none,
// so a missing label fails the comparison instead of crashing.
std::string step_text(TestTypingApp& w) {
  for (QLabel* l : w.wizard_frame->findChildren<QLabel*>())
    if (l->text().startsWith("Step ")) return l->text().toStdString();
  return "";
}

TEST(WizardKeys, AFocusedButtonTakesSpaceAndReturnAndEscapeLeaves) {
  const char* skip = "Skip for now - you can always return later from the Start Screen";
  // From step 3, Back leads to step 2 and Continue to step 4; the skip link leaves for the lesson;
  // Escape leaves for the start screen even when a button has the focus.
  const WizardCase cases[] = {
      {"Space on Back", "\u2190 Back", Qt::Key_Space, "Step 2 of 5", false},
      {"Return on Back", "\u2190 Back", Qt::Key_Return, "Step 2 of 5", false},
      {"Return on Continue", "Continue \u2192", Qt::Key_Return, "Step 4 of 5", false},
      {"Space on the skip link", skip, Qt::Key_Space, "", true},
      {"Return on the skip link", skip, Qt::Key_Return, "", true},
      {"Escape", "", Qt::Key_Escape, "", false},
      {"Escape on a button", "Continue \u2192", Qt::Key_Escape, "", false},
  };
  for (const WizardCase& c : cases) {
    SCOPED_TRACE(c.what);
    AppFixture f;
    // The intro is marked as seen, so the test begins on the start screen with its Setup Wizard
    // button.
    f.dir.write(SETTINGS_FILE, "{\"beta_intro_seen\": true}");
    TestTypingApp& w = f.start_at_first_screen();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Two Continues move the wizard from step 1 to step 3, where both Back and Continue lead to
    // another step.
    testing::press(w, "Setup Wizard");
    testing::press(w, "Continue \u2192");
    testing::press(w, "Continue \u2192");
    ASSERT_EQ(step_text(w), "Step 3 of 5");
    QWidget* target = QApplication::focusWidget();
    // An empty button string keeps the widget the wizard focused itself; *c.button is zero only
    // for "".
    if (*c.button) target = button(w.wizard_frame, QString::fromUtf8(c.button));
    // This fails both when the button is not found and when nothing has the focus.
    ASSERT_NE(target, nullptr);
    target->setFocus(Qt::TabFocusReason);
    QTest::keyClick(target, c.key);
    settle();
    if (*c.step) {
      EXPECT_EQ(w.shown_frame(), w.wizard_frame);
      EXPECT_EQ(step_text(w), c.step);
    } else {
      EXPECT_EQ(w.shown_frame(), c.lesson ? w.lesson_frame : w.start_frame);
      // Once the wizard is left, its window-wide keys must no longer be bound to act on other
      // screens.
      EXPECT_FALSE(w.wizard_keys_bound());
    }
  }
}

// One wheel notch over the middle of the widget; true when the widget kept it.
bool wheel_over(QWidget* widget, bool down) {
  const QPointF centre = QRectF(widget->rect()).center();
  // 120 is one notch in Qt's eighths of a degree (15 degrees); a negative y turns the wheel
  // downward.
  const QPoint notch(0, down ? -120 : 120);
  QWheelEvent wheel(centre, widget->mapToGlobal(centre), notch, notch, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &wheel);
  // An ignored event is not accepted, and Qt then passes it on to the parent, here the page.
  return wheel.isAccepted();
}

TEST(DropDowns, TheWheelChangesNoAnswerAndIsLeftToThePage) {
  const std::pair<const char*, std::function<void(TestTypingApp&)>> screens[] = {
      {"Options", [](TestTypingApp& w) { w.show_options_screen(); }},
      {"Submit Test Data", [](TestTypingApp& w) { w.show_submit_test_data_screen(); }},
  };
  for (const auto& [name, open] : screens) {
    SCOPED_TRACE(name);
    AppFixture f;
    TestTypingApp& w = f.start();
    open(w);
    settle();
    // Both screens are shown inside the start frame, so their drop-downs are found there.
    const QList<QComboBox*> boxes = w.start_frame->findChildren<QComboBox*>();
    ASSERT_FALSE(boxes.isEmpty());
    const std::string window_size = w.state().selected_window_size;
    for (QComboBox* box : boxes) {
      const int before = box->currentIndex();
      // At least two items are needed so that a wheel step has another item to move to.
      ASSERT_GT(box->count(), 1);
      // The wheel always turns toward an item that exists: with 3 items at index 2, 2 < 2 is
      // false, so it turns up.
      EXPECT_FALSE(wheel_over(box, before < box->count() - 1))
          << box->accessibleName().toStdString();
      EXPECT_EQ(box->currentIndex(), before) << box->accessibleName().toStdString();
    }
    // The saved window size must stay as it was after the wheel has passed over every box.
    EXPECT_EQ(w.state().selected_window_size, window_size);
  }
}

}  // namespace
}  // namespace ks
