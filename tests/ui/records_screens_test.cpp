// The screens over the typist's records walked as a typist would: profiles created,
// switched and deleted, a sentence typed, today's summary, My Data, options and feedback.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "app_fixture.hpp"
#include "core/session_record.hpp"
#include "records/feedback_events.hpp"
#include "records/settings.hpp"
#include "records/summary_performance.hpp"
#include "support/files.hpp"
#include "support/json_lines.hpp"
#include "testing/console_capture.hpp"
#include "testing/state_seam.hpp"
#include "widget_find.hpp"

namespace ks {
namespace {

using testing::AppFixture;
using testing::button;
using testing::click;
using testing::expect_named;
using testing::shows;

// Gathers the text of every QLabel, then every QPlainTextEdit, under root, one per line. This lets
// a check find several consecutive lines, such as a profile and its session count, even when they
// sit in separate widgets.
QString all_text(QWidget* root) {
  QString text;
  for (QLabel* label : root->findChildren<QLabel*>()) text += label->text() + "\n";
  for (QPlainTextEdit* box : root->findChildren<QPlainTextEdit*>())
    text += box->toPlainText() + "\n";
  return text;
}

// Parses the settings file as written on disk, so checks see what was saved rather than in-memory
// state; the dereference assumes the file parsed.
Json saved_settings(const AppFixture& f) { return *loads(f.dir.read(SETTINGS_FILE)); }

// Each test builds a fresh fixture; w is bound from start() after the AppFixture base exists, so
// the app is already running in the constructor.
struct RecordsWalk : AppFixture {
  testing::TestTypingApp& w = start();
  QWidget* frame() { return w.start_frame; }

  // Waits for the window to be active so key events reach the input box. It then strikes each
  // character of the target text 0.25 s apart on the fixture clock, passing 0.09 to each strike,
  // and sets the clock one second past the last key. For example, a 40-character sentence starting
  // at t ends at t + 10 and the clock is set to t + 11.
  void type_sentence() {
    w.show_lesson_screen();
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    QTextEdit* box = w.lesson_frame->input_box;
    box->setFocus();
    double t = clock.peek();
    for (char ch : w.state().target_text) {
      testing::strike(box, clock, ch, t, 0.09);
      t += 0.25;
    }
    clock.set(t + 1.0);
    QApplication::processEvents();
  }
};

TEST(RecordsScreens, ProfileLifeTodaySummaryDataOptionsAndFeedback) {
  RecordsWalk f;
  auto& w = f.w;
  // The name mixes an accented letter, a slash, quotes, Hebrew and an emoji, so storage in the
  // settings JSON and on-screen display are checked on text well outside ASCII.
  const QString name = "Zo\u00eb / \"Q\" \u05e9\u05dc\u05d5\u05dd \U0001F600";
  // On screen a name is set apart from the text around it.
  const auto iso = [](const QString& text) { return QChar(0x2068) + text + QChar(0x2069); };
  const QString shown = iso(name);

  w.show_user_profile_screen();
  EXPECT_TRUE(shows(f.frame(), "Choose User Profile"));
  // Each profile button shows the isolated name, its session count and its baseline state; a fresh
  // Guest has 0 sessions.
  EXPECT_NE(button(f.frame(), iso("Guest") + " - 0 sessions - Baseline: Not Completed"), nullptr);
  expect_named(f.frame());
  click(button(f.frame(), "Create New User Profile"));
  auto* entry = f.frame()->findChild<QLineEdit*>();
  ASSERT_NE(entry, nullptr);
  // The spaces around the name are trimmed before saving: the settings list holds the name without
  // them, after Guest.
  entry->setText("  " + name + "  ");
  click(button(f.frame(), "Create Profile"));
  EXPECT_TRUE(shows(f.frame(), shown + " profile created and selected."));
  EXPECT_TRUE(shows(f.frame(), "Current User: " + name));
  EXPECT_EQ(saved_settings(f)["user_profiles"], Json::array({"Guest", name.toStdString()}));

  w.show_user_profile_screen();
  click(button(f.frame(), iso("Guest") + " - 0 sessions - Baseline: Not Completed"));
  EXPECT_EQ(w.state().current_user, "Guest");
  EXPECT_TRUE(shows(f.frame(), "Current User: Guest"));
  click(button(f.frame(), shown + " - 0 sessions - Baseline: Not Completed"));
  EXPECT_EQ(w.state().current_user, name.toStdString());

  f.type_sentence();
  // One typed sentence writes exactly one session record, and the profile button then uses the
  // singular "1 session".
  ASSERT_EQ(load_json_lines(sessions_file_path(f.dir.path())).size(), 1u);
  w.show_user_profile_screen();
  EXPECT_NE(button(f.frame(), shown + " - 1 session - Baseline: Not Completed"), nullptr);

  // Due while the typist is already back at the lesson: it waits for the next start
  // screen instead of taking the keys from the lesson.
  w.show_start_screen();
  w.show_lesson_screen();
  w.show_today_summary_hint_if_needed();
  EXPECT_FALSE(w.today_summary_hint);
  w.show_start_screen();
  w.show_today_summary_hint_if_needed();
  ASSERT_TRUE(w.today_summary_hint);
  EXPECT_EQ(w.today_summary_hint->windowTitle(), "New Summary Available");
  // The hint is a separate window with a fixed 460x250 size.
  EXPECT_EQ(w.today_summary_hint->size(), QSize(460, 250));
  click(button(w.today_summary_hint, "Open Summary"));
  QApplication::processEvents();
  // After the summary opens, the hint handle reads false once events have run.
  EXPECT_FALSE(w.today_summary_hint);
  EXPECT_TRUE(shows(f.frame(), "What KeyStave Learned Today"));
  EXPECT_TRUE(shows(f.frame(), "You completed every lesson cleanly today."));
  w.show_today_summary_hint_if_needed();  // once per run
  EXPECT_FALSE(w.today_summary_hint);
  expect_named(f.frame());

  // The details screen lists the user and today's session count; "Back to Summary" returns to the
  // card view.
  click(button(f.frame(), "Show Details"));
  EXPECT_TRUE(all_text(f.frame()).contains("User: " + name + "\n"));
  EXPECT_TRUE(all_text(f.frame()).contains("Sessions today: 1\n"));
  click(button(f.frame(), "Back to Summary"));
  EXPECT_TRUE(shows(f.frame(), "What KeyStave Learned Today"));

  w.show_my_data_screen();
  EXPECT_TRUE(all_text(f.frame()).contains("Current Profile: " + name +
                                           "\nPractice Sessions: 1\n"
                                           "Feedback Events: 0\n"));
  click(button(f.frame(), "What KeyStave Records"));
  EXPECT_TRUE(all_text(f.frame()).contains("WHAT KEYSTAVE DOES NOT RECORD"));
  // The feedback screen refuses an empty note with a message. A saved report clears the box and
  // adds one bug_report event, tagged with the current user, to the feedback log.
  click(button(f.frame(), "Save Feedback"));
  auto* note = f.frame()->findChild<QPlainTextEdit*>();
  ASSERT_NE(note, nullptr);
  click(button(f.frame(), "Save Bug Report"));
  EXPECT_TRUE(shows(f.frame(), "Please type a short note first."));
  note->setPlainText("The summary card text is cut off.");
  click(button(f.frame(), "Save Bug Report"));
  EXPECT_TRUE(shows(f.frame(),
                    "Bug Report saved locally. Thank you!\nTo upload locally saved feedback, "
                    "go to My Data -> Submit Test Data."));
  EXPECT_TRUE(note->toPlainText().isEmpty());
  const auto events = load_feedback_events(f.dir.path(), testing::quiet_console());
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["feedback_type"], "bug_report");
  EXPECT_EQ(events[0]["user"], name.toStdString());
  click(button(f.frame(), "Back"));  // to the transparency screen it came from
  EXPECT_TRUE(shows(f.frame(), "What KeyStave Records"));
  click(button(f.frame(), "Back"));
  EXPECT_TRUE(all_text(f.frame()).contains("Feedback Events: 1\n"));

  w.show_options_screen();
  expect_named(f.frame());
  // Each toggle flips its label and writes the setting at once; in a fresh folder Sound starts off
  // and Visual Feedback on.
  click(button(f.frame(), "Sound: Off"));
  EXPECT_NE(button(f.frame(), "Sound: On"), nullptr);
  EXPECT_EQ(saved_settings(f)["sound_enabled"], true);
  click(button(f.frame(), "Visual Feedback: On"));
  EXPECT_NE(button(f.frame(), "Visual Feedback: Off"), nullptr);
  EXPECT_EQ(saved_settings(f)["visual_feedback_enabled"], false);
  // The combo boxes are found by position: the first sets window size, the second sets UI scale.
  auto* sizes = f.frame()->findChildren<QComboBox*>().at(0);
  sizes->setCurrentText("Compact - 1000 x 600");
  click(button(f.frame(), "Apply Window Size"));
  EXPECT_EQ(w.size(), QSize(1000, 600));
  EXPECT_EQ(saved_settings(f)["window_size_label"], "Compact");
  auto* scales = f.frame()->findChildren<QComboBox*>().at(1);
  scales->setCurrentText("Extra Large Text");
  // The font size is read before applying, so the 1.5 ratio can be checked on the redrawn screen.
  const double points = button(f.frame(), "Apply UI Scale")->font().pointSizeF();
  click(button(f.frame(), "Apply UI Scale"));
  // Applied at once: Options is drawn again, half as large again, with the focus kept.
  EXPECT_TRUE(shows(f.frame(), "UI Scale: Extra Large Text"));
  EXPECT_DOUBLE_EQ(button(f.frame(), "Apply UI Scale")->font().pointSizeF(), points * 1.5);
  EXPECT_EQ(w.focusWidget(), button(f.frame(), "Apply UI Scale"));
  EXPECT_TRUE(shows(f.frame(), "Window Size: Compact"));

  w.show_user_profile_screen();
  click(button(f.frame(), "Delete Selected Profile"));
  auto* confirm = button(f.frame(), "Confirm Delete Profile");
  EXPECT_FALSE(confirm->isEnabled());
  auto* typed = f.frame()->findChild<QLineEdit*>();
  // Confirm stays disabled for lowercase "delete" but enables for " DELETE " with spaces, so the
  // match ignores surrounding spaces but not case.
  typed->setText("delete");
  EXPECT_FALSE(confirm->isEnabled());
  typed->setText(" DELETE ");
  EXPECT_TRUE(confirm->isEnabled());
  click(confirm);
  // Deletion falls back to Guest and drops the profile from settings, but the session record stays
  // in the sessions file. The rfind at position 0 checks that the last box starts with "info
  // Profile Deleted".
  EXPECT_EQ(w.state().current_user, "Guest");
  EXPECT_TRUE(shows(f.frame(), "Choose User Profile"));
  EXPECT_TRUE(shows(f.frame(), "Current User: Guest"));
  EXPECT_EQ(saved_settings(f)["user_profiles"], Json::array({"Guest"}));
  EXPECT_EQ(load_json_lines(sessions_file_path(f.dir.path())).size(), 1u);
  EXPECT_EQ(w.boxes.back().rfind("info Profile Deleted", 0), 0u);
}

TEST(RecordsScreens, GuestCannotBeDeletedAndListScrolls) {
  RecordsWalk f;
  // Eight extra profiles make the list taller than its area, so its scroll bar gets a range; Guest
  // stays selected, so deleting shows an info box instead.
  for (int i = 0; i < 8; ++i)
    StateSeam::state(f.w.app()).user_profiles.push_back("Tester " + std::to_string(i));
  f.w.show_user_profile_screen();
  click(button(f.frame(), "Delete Selected Profile"));
  EXPECT_EQ(f.w.boxes.back(), "info Cannot Delete Guest | The Guest profile cannot be deleted.");
  EXPECT_TRUE(shows(f.frame(), "Choose User Profile"));
  // The last scroll area found under the frame is taken to be the profile list.
  auto* list = f.frame()->findChildren<QScrollArea*>().back();
  EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
}

TEST(RecordsScreens, NoHintBeforeALessonIsCompleted) {
  RecordsWalk f;
  // A record holding only a timestamp is not a completed lesson, so no hint appears and the
  // summary falls back to its neutral text.
  append_line(sessions_file_path(f.dir.path()), dumps({{"timestamp", f.clock.peek()}}));
  f.w.show_today_summary_hint_if_needed();
  EXPECT_FALSE(f.w.today_summary_hint);
  f.w.show_today_learning_summary_screen();
  EXPECT_TRUE(shows(f.frame(), "Today looked manageable overall."));
}

// The popup a start screen schedules opens over that start screen only, never over the
// lesson the typist went on to (it would take the focus from their typing).
TEST(RecordsScreens, HintWaitsWhileTheTypistHasLeftTheStartScreen) {
  RecordsWalk f;
  f.type_sentence();
  bool passed = false;
  f.w.show_start_screen();
  f.w.show_lesson_screen();
  // QTRY keeps processing events for up to 10 s until the 300 ms timer sets passed, which gives
  // the hint's timer time to fire while the lesson is shown.
  QTimer::singleShot(300, [&passed] { passed = true; });  // due after the hint's 250 ms
  QTRY_VERIFY_WITH_TIMEOUT(passed, 10000);
  EXPECT_FALSE(f.w.today_summary_hint);
  EXPECT_EQ(f.w.shown_frame(), f.w.lesson_frame);

  f.w.show_start_screen();
  // Once the start screen is back, the pending hint appears.
  QTRY_VERIFY_WITH_TIMEOUT(f.w.today_summary_hint, 10000);
}

}  // namespace
}  // namespace ks
