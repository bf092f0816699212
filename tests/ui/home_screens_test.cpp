// The first screens in a real window: beta intro, start screen, feedback hint, plan
// screen, intro wizard and the placeholder screens behind the start screen's buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "app_fixture.hpp"
#include "flow/texts/home_texts.hpp"
#include "records/debug_log.hpp"
#include "records/session_scan_table.hpp"
#include "records/settings.hpp"
#include "testing/console_capture.hpp"
#include "testing/state_seam.hpp"
#include "ui/screens/submit_test_data_screen.hpp"
#include "widget_find.hpp"

namespace ks {
namespace {

using testing::AppFixture;
using testing::button;
using testing::click;
using testing::label;

using testing::press;
using testing::settle;

// Parses the settings file from the fixture's folder, so a test checks what the app wrote to disk
// rather than what it holds in memory.
Json saved_settings(const AppFixture& f) { return *loads(f.dir.read(SETTINGS_FILE)); }

// Gives the event_type of each debug-log entry in the order the log holds them; tests compare the
// whole list, so an extra, missing or reordered event fails them.
std::vector<std::string> event_types(const AppFixture& f) {
  std::vector<std::string> types;
  for (const Json& e : load_debug_events(f.dir / DEBUG_LOG_FILE, testing::quiet_console()))
    types.push_back(e["event_type"]);
  return types;
}

// Each test gets its own AppFixture, plus two flags shared between the test thread and the
// background reader that hold_a_long_read starts.
class HomeScreens : public ::testing::Test {
 protected:
  // Starts on a folder whose beta intro was already confirmed.
  testing::TestTypingApp& start_home(const std::string& extra_settings = "") {
    // The settings are built by string concatenation, so `extra_settings` must begin with a comma:
    // ", \"practice_focus\": \"Build Speed\"" gives {"beta_intro_seen": true, "practice_focus":
    // "Build Speed"}.
    f.dir.write(SETTINGS_FILE, "{\"beta_intro_seen\": true" + extra_settings + "}");
    return f.start_at_first_screen();
  }
  // A history long enough to show the reading line, and a read-ahead of it held at a
  // quarter until `release` (the screen then reads nothing from the file).
  void hold_a_long_read(testing::TestTypingApp& w) {
    // One small JSON line is written, then the file is grown to one byte past
    // HISTORY_READ_SHOWN_FROM_BYTES, the size from which the reading line is shown.
    const auto sessions = f.dir / "typing_sessions.json";
    f.dir.write("typing_sessions.json", "{\"user\": \"Guest\"}\n");
    std::filesystem::resize_file(sessions, HISTORY_READ_SHOWN_FROM_BYTES + 1);
    // The qualified call reaches SessionStore's own start_background_read. The task reports step 1
    // of 4, which the screens show as 25%, then keeps the read open.
    w.app().sessions().SessionStore::start_background_read(
        [this](SessionStore& s, std::stop_token stop) {
          s.begin_read_ahead_step(1, 4);
          // `begun` is set before notify_one, so the waiting test thread cannot miss the wake-up
          // even if it starts waiting late.
          begun = true;
          begun.notify_one();
          // Polls every millisecond until the test sets `release`, or until the store asks its
          // thread to stop, so the thread can still end if the test fails before releasing it.
          while (!release && !stop.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    // wait(false) blocks only while `begun` is still false.
    begun.wait(false);  // the reading has reached a quarter before any screen asks
  }
  // Searches only under start_frame, by object name. It is nullptr whenever no reading is in
  // progress, which the tests use as "the reading is done".
  QLabel* reading_line(testing::TestTypingApp& w) {
    return w.start_frame->findChild<QLabel*>("history_reading_line");
  }
  AppFixture f;
  // Written by the test thread and read by the reader thread, so both flags must be atomic.
  std::atomic<bool> release = false;
  std::atomic<bool> begun = false;
};

// With no settings file in the folder, the first screen is the beta intro.
TEST_F(HomeScreens, FreshFolderShowsTheBetaIntroUntilItIsConfirmed) {
  auto& w = f.start_at_first_screen();
  EXPECT_EQ(w.shown_frame(), w.start_frame);
  EXPECT_NE(label(w.start_frame, "Welcome to the KeyStave Beta Test!"), nullptr);
  EXPECT_NE(label(w.start_frame, "Thanks for helping test KeyStave."), nullptr);
  const QLabel* info =
      w.start_frame->findChild<QFrame*>("beta_intro_info_box")->findChild<QLabel*>();
  EXPECT_TRUE(info->text().startsWith("KeyStave is still in active development.\n\nThe goal"));
  EXPECT_TRUE(info->text().endsWith("Suggestions are also appreciated."));
  EXPECT_EQ(label(w.start_frame, "Main Actions"), nullptr);
  // The whole event list is compared, so its order is part of the check: the feedback hint is
  // logged before app_started.
  EXPECT_EQ(event_types(f), (std::vector<std::string>{"feedback_hint_shown", "app_started",
                                                      "keyboard_layout_detected"}));

  // Confirming saves beta_intro_seen, and the second start on the same folder reads it and opens
  // straight on Main Actions.
  press(w, "Continue to KeyStave");
  EXPECT_EQ(saved_settings(f)["beta_intro_seen"], true);
  EXPECT_NE(label(w.start_frame, "Main Actions"), nullptr);
  EXPECT_EQ(label(w.start_frame, "Welcome to the KeyStave Beta Test!"), nullptr);

  auto& again = f.start_at_first_screen();
  EXPECT_NE(label(again.start_frame, "Main Actions"), nullptr);
}

// A long history read in the background: the start screen and Progress show how far the
// reading has come instead of reading the file themselves, and fill in once it is done.
TEST_F(HomeScreens, ALongHistoryBeingReadShowsItsProgressInsteadOfWaiting) {
  auto& w = start_home();
  hold_a_long_read(w);
  const auto reading_line = [&] { return this->reading_line(w); };
  // Both screens are shown through member-function pointers. Each puts its reading line under
  // start_frame.
  for (const auto show : {&testing::TestTypingApp::show_start_screen,
                          &testing::TestTypingApp::show_progress_screen}) {
    (w.*show)();
    settle();
    ASSERT_NE(reading_line(), nullptr);
    EXPECT_EQ(reading_line()->text(), "Reading your practice history\u2026 25%");
    EXPECT_EQ(reading_line()->accessibleName(), reading_line()->text());
    // While the read is open, neither the progress card nor the empty-history note may appear. The
    // screen must not conclude anything from a half-read file.
    EXPECT_EQ(w.start_frame->findChild<QFrame*>("testing_progress_card"), nullptr);
  }
  EXPECT_EQ(label(w.start_frame,
                  "No lessons saved for this profile yet. Finish a few "
                  "sentences and your progress will show here."),
            nullptr);

  // Releasing the reader and waiting for the reads does not remove the line at once; the screen's
  // own poll does. The loop allows up to 1000 × 10 ms = 10 s.
  release = true;
  w.app().wait_for_session_file_reads();
  for (int i = 0; i < 1000 && reading_line(); ++i)
    QTest::qWait(10);  // the poll, even on a slow run
  EXPECT_EQ(reading_line(), nullptr);
  EXPECT_NE(label(w.start_frame, "Speed over time"), nullptr) << "the same screen, filled in";
}

// Every other screen summed over the whole history does the same while it is read: My
// Data, today's summary and its details, the profile's details and advanced stats, the
// submission page; the self-test reads the file on the store's thread after the reading.
TEST_F(HomeScreens, ScreensOverTheWholeHistoryShowTheReadingInsteadOfReadingIt) {
  // Developer mode makes Developer Tools, and with it the self-test, reachable.
  f.developer_mode = DeveloperMode::on;
  auto& w = start_home();
  hold_a_long_read(w);
  const auto box = [&w](const char* name) {
    return testing::find_by_name<QPlainTextEdit>(w.start_frame, name);
  };
  const auto card = [&w]() -> QWidget* {
    return w.start_frame->findChild<QFrame*>("testing_progress_card");
  };
  // Each case pairs a screen with a finder for its figures. A finder returns nullptr while the
  // history is unread and a widget once it is read.
  struct Case {
    const char* screen;
    std::function<void()> show;
    std::function<QWidget*()> figures;  // what the screen shows once the history is read
  };
  const std::vector<Case> cases = {
      {"My Data", [&w] { w.show_my_data_screen(); }, [&] { return card(); }},
      {"My Data's box", [&w] { w.show_my_data_screen(); },
       [&]() -> QWidget* { return box("Profile data saved locally"); }},
      {"What KeyStave Learned Today", [&w] { w.show_today_learning_summary_screen(); },
       [&w]() -> QWidget* { return testing::button(w.start_frame, "Show Details"); }},
      {"Daily Summary Details", [&w] { w.show_today_learning_summary_details_screen(); },
       [&]() -> QWidget* { return box("Daily summary details report"); }},
      {"Profile Details", [&w] { w.show_profile_details_screen(); },
       [&w]() -> QWidget* {
         for (QLabel* l : w.start_frame->findChildren<QLabel*>())
           if (l->text().contains("Sessions: ")) return l;
         return nullptr;
       }},
      {"Advanced Stats", [&w] { w.show_advanced_stats_screen(); },
       [&]() -> QWidget* { return box("Advanced stats"); }},
      {"Submit Test Data", [&w] { w.show_submit_test_data_screen(); },
       [&w]() -> QWidget* { return w.start_frame->findChild<SubmitTestDataScreen*>(); }},
      {"Choose User Profile", [&w] { w.show_user_profile_screen(); },
       [&w]() -> QWidget* {
         for (QLabel* l : w.start_frame->findChildren<QLabel*>())
           if (l->text().contains("Sessions: ")) return l;
         for (QPushButton* b : w.start_frame->findChildren<QPushButton*>())
           if (b->text().contains(" session")) return b;
         return nullptr;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    c.show();
    settle();
    // Every screen must show the same 25% line, with a matching accessible name, and none of its
    // figures.
    ASSERT_NE(reading_line(w), nullptr);
    EXPECT_EQ(reading_line(w)->text(), "Reading your practice history\u2026 25%");
    EXPECT_EQ(reading_line(w)->accessibleName(), reading_line(w)->text());
    EXPECT_EQ(c.figures(), nullptr);
  }
  // While the read is open, show_submit_test_data_screen returns nullptr.
  EXPECT_EQ(w.show_submit_test_data_screen(), nullptr);

  w.show_developer_tools_screen();
  settle();
  press(w, "Beta Self-Test");
  ASSERT_NE(box("Beta Self-Test"), nullptr);
  // The self-test shows a waiting message instead of its report while the history is still being
  // read.
  EXPECT_EQ(box("Beta Self-Test")->toPlainText(), "Checking your practice history\u2026");

  release = true;
  w.app().wait_for_session_file_reads();  // the queued checks too
  settle();
  ASSERT_NE(box("Beta Self-Test"), nullptr);
  const QString report = box("Beta Self-Test")->toPlainText();
  EXPECT_TRUE(report.startsWith("BETA SELF-TEST\n")) << report.toStdString();
  // One session is counted: the single Guest line that hold_a_long_read wrote before growing the
  // file.
  EXPECT_TRUE(
      report.contains("[PASS] Session load\n    Loaded 1 total session(s); 1 for "
                      "current profile.\n"))
      << report.toStdString();
  // Showing each screen again after the read must give its figures, with no reading line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    c.show();
    settle();
    EXPECT_EQ(reading_line(w), nullptr);
    EXPECT_NE(c.figures(), nullptr);
  }
}

TEST_F(HomeScreens, FeedbackHintUntilGotItThenNeverAgain) {
  // A fresh folder has no feedback_hint_seen, so the hint is shown at start.
  auto& w = f.start_at_first_screen();
  ASSERT_NE(w.feedback_hint_frame, nullptr);
  // The hint lives inside the lesson screen's coach panel, beside the buttons it points to.
  EXPECT_EQ(w.feedback_hint_frame->parentWidget(), w.lesson_frame->coach_panel->coach_button_frame);
  EXPECT_NE(label(w.feedback_hint_frame, "\u2191 Feedback / Lesson Issues"), nullptr);
  w.show_lesson_screen();
  settle();
  click(button(w.feedback_hint_frame, "Got it!"));
  settle();
  // The member pointer is cleared, and no frame with that object name remains in the lesson
  // screen.
  EXPECT_EQ(w.feedback_hint_frame, nullptr);
  EXPECT_EQ(w.lesson_frame->findChild<QFrame*>("feedback_hint_frame"), nullptr);
  EXPECT_EQ(saved_settings(f)["feedback_hint_seen"], true);
  const Json last = load_debug_events(f.dir / DEBUG_LOG_FILE, testing::quiet_console()).back();
  EXPECT_EQ(last["event_type"], "feedback_hint_dismissed");
  EXPECT_EQ(last["details"], Json({{"source", "got_it_button"}}));

  auto& again = f.start_at_first_screen();
  EXPECT_EQ(again.feedback_hint_frame, nullptr);
  const auto types = event_types(f);
  // Across both starts on this folder, the hint was shown only once.
  EXPECT_EQ(std::count(types.begin(), types.end(), "feedback_hint_shown"), 1);
}

TEST_F(HomeScreens, GuidePanelFeedbackButtonDismissesTheHint) {
  auto& w = start_home();
  w.show_lesson_screen();
  settle();
  // The coach panel's feedback button also dismisses the hint, logs a different source, and opens
  // the Feedback screen inside start_frame.
  click(w.lesson_frame->coach_panel->coach_feedback_button);
  settle();
  EXPECT_EQ(w.feedback_hint_frame, nullptr);
  EXPECT_EQ(load_debug_events(f.dir / DEBUG_LOG_FILE, testing::quiet_console()).back()["details"],
            Json({{"source", "feedback_button_clicked"}}));
  EXPECT_EQ(w.shown_frame(), w.start_frame);
  EXPECT_NE(label(w.start_frame, "Feedback / Lesson Issues"), nullptr);
  press(w, "Back to Lesson");
  EXPECT_EQ(w.shown_frame(), w.lesson_frame);
}

TEST_F(HomeScreens, StartHerePromptOnTheFirstStartScreenOnly) {
  auto& w = start_home();
  // A QPointer becomes null once the label is deleted, which the later checks rely on.
  QPointer<QLabel> prompt = label(w.start_frame, "\u2190 Start here!");
  ASSERT_NE(prompt, nullptr);
  // The "seen" flag is saved as soon as the prompt shows, so a return to the start screen does not
  // show it again.
  EXPECT_EQ(saved_settings(f)["start_here_prompt_seen"], true);
  w.animate_start_here_label(prompt, 2);
  // The blink step passed here leaves #FF9800 in the label's style sheet.
  EXPECT_NE(prompt->styleSheet().indexOf("#FF9800"), -1);
  press(w, "View Plan");
  EXPECT_EQ(prompt, nullptr);
  w.animate_start_here_label(prompt, 3);  // a blink that finds its label gone does nothing
  press(w, "Back");
  EXPECT_EQ(label(w.start_frame, "\u2190 Start here!"), nullptr);
}

// Each button must replace Main Actions with its titled screen, and Back must restore it.
TEST_F(HomeScreens, EveryStartScreenButtonLeadsSomewhereAndBack) {
  auto& w = start_home();
  const std::pair<QString, QString> buttons[] = {
      {"Choose User Profile", "Choose User Profile"},
      {"Options", "Options"},
      {"My Data", "My Data"},
      {"Save Feedback / Report Bug", "Feedback"},
  };
  for (const auto& [text, title] : buttons) {
    SCOPED_TRACE(text.toStdString());
    press(w, text);
    EXPECT_NE(label(w.start_frame, title), nullptr);
    EXPECT_EQ(label(w.start_frame, "Main Actions"), nullptr);
    press(w, "Back");
    EXPECT_NE(label(w.start_frame, "Main Actions"), nullptr);
  }
  // With these settings, neither button is on the start screen.
  EXPECT_EQ(button(w.start_frame, "Developer Tools"), nullptr);
  EXPECT_EQ(button(w.start_frame, "What KeyStave Learned Today"), nullptr);
  press(w, "Begin Lessons");
  EXPECT_EQ(w.shown_frame(), w.lesson_frame);
}

// The first start screen of a run is built before the window is laid out; it must take
// the gaps of the chosen window size, as every later one does.
TEST_F(HomeScreens, FirstStartScreenIsLaidOutAsAfterComingBack) {
  // Both window sizes go through a full fresh start, each with its own fixture and folder.
  for (const char* size : {"Standard - 1200 x 750", "Compact - 1000 x 600"}) {
    SCOPED_TRACE(size);
    AppFixture fixture;
    fixture.dir.write(SETTINGS_FILE, std::string("{\"beta_intro_seen\": true, "
                                                 "\"selected_window_size\": \"") +
                                         size + "\"}");
    auto& w = fixture.start_at_first_screen();
    testing::settle();
    const auto top_of_panels = [&w] {
      QLabel* title = label(w.start_frame, "Main Actions");
      // Returns -1 when the title is missing, so EXPECT_GT(first, 0) also catches a start screen
      // without Main Actions.
      return title ? title->mapTo(&w, QPoint(0, 0)).y() : -1;
    };
    const int first = top_of_panels();
    press(w, "Options");
    press(w, "Back");
    testing::settle();
    EXPECT_GT(first, 0);
    // The first screen's panel top must equal the one measured after Options → Back.
    EXPECT_EQ(first, top_of_panels());
  }
}

TEST_F(HomeScreens, StartScreenTabOrderFollowsTheColumnsAndEveryWidgetIsNamed) {
  auto& w = start_home();
  std::vector<QString> order;
  QWidget* first = button(w.start_frame, "Begin Lessons");
  QWidget* at = first;
  // Walks the focus chain once around, from Begin Lessons back to it, keeping only push buttons
  // inside start_frame. The result is the Tab order a keyboard user meets.
  do {
    if (auto* b = qobject_cast<QPushButton*>(at); b && w.start_frame->isAncestorOf(b))
      order.push_back(b->text());
    at = at->nextInFocusChain();
  } while (at != first);
  EXPECT_EQ(order, (std::vector<QString>{"Begin Lessons", "Setup Wizard", "Choose User Profile",
                                         "Options", "My Data", "Progress",
                                         "Save Feedback / Report Bug", "View Plan"}));
  testing::expect_named(w.start_frame);
  // A label with empty text must still carry an accessible name, so a screen reader announces
  // something for it.
  for (QLabel* l : w.start_frame->findChildren<QLabel*>())  // also the empty note
    EXPECT_FALSE(l->text().isEmpty() && l->accessibleName().isEmpty())
        << l->objectName().toStdString();
}

// The testing-progress block, read with its no-break spaces as the spaces they are.
QLabel* progress_block(QWidget* root, const QString& text) {
  // The copy is needed because replace() changes its QString in place. Comparing after replacing
  // U+00A0 lets the expected text use plain spaces.
  for (QLabel* l : root->findChildren<QLabel*>())
    if (QString(l->text()).replace(QChar(0x00A0), ' ') == text) return l;
  return nullptr;
}

TEST_F(HomeScreens, PlanCardAndProgressForAFreshProfile) {
  auto& w = start_home(", \"practice_focus\": \"Build Speed\"");
  EXPECT_NE(label(w.start_frame, "Current Focus: Build Speed"), nullptr);
  EXPECT_NE(label(w.start_frame,
                  "Today: Warm up at a natural pace \u2192 Keep accuracy steady \u2192 Try short "
                  "controlled speed moments"),
            nullptr);
  EXPECT_NE(label(w.start_frame, "Up Next: Short speed pushes with accuracy checks"), nullptr);
  // A fresh profile has 0.0 minutes, so both marks are open circles and 10.0 minutes remain.
  EXPECT_NE(progress_block(w.start_frame,
                           "Testing Progress\n----------------\n"
                           "\u25cb Completed Testing Time: 0.0 / 10 minutes\n"
                           "\u25cb Gift Card Status: Not yet eligible (10.0 more minutes needed)\n"
                           "\u25cb Test Data Upload: Not uploaded yet"),
            nullptr);
  EXPECT_EQ(w.state().today_route["focus"], "Build Speed");
}

TEST_F(HomeScreens, PlanScreenAndProgressWithTwelveMinutesOfSessions) {
  // 400 + 200 + 120 s = 720 s = 12.0 minutes, which passes the 10-minute mark; both lines get ✓
  // and the gift card reads Eligible. Sessions are written one JSON object per line.
  std::string sessions;
  for (double seconds : {400.0, 200.0, 120.0})
    sessions +=
        dumps({{"timestamp", 1.7e9}, {"user", "Guest"}, {"session_duration", seconds}}) + "\n";
  f.dir.write("typing_sessions.json", sessions);
  auto& w = start_home(", \"current_plan_stage\": \"Active Practice\"");
  EXPECT_NE(progress_block(w.start_frame,
                           "Testing Progress\n----------------\n"
                           "\u2713 Completed Testing Time: 12.0 / 10 minutes\n"
                           "\u2713 Gift Card Status: Eligible\n"
                           "\u25cb Test Data Upload: Not uploaded yet"),
            nullptr);
  press(w, "View Plan");
  EXPECT_NE(label(w.start_frame, "Your KeyStave Plan"), nullptr);
  EXPECT_NE(label(w.start_frame, "Today's Route"), nullptr);
  for (const char* step :
       {"1. Warm up naturally", "2. Build clean, comfortable completions",
        "3. Watch common transition slowdowns", "4. Review what KeyStave noticed"})
    EXPECT_NE(label(w.start_frame, step), nullptr) << step;
  for (const char* text : {"Current Focus", "Build Comfort", "Current Stage", "Active Practice",
                           "Up Next", "Later", "Plan Note"})
    EXPECT_NE(label(w.start_frame, text), nullptr) << text;

  // Save Feedback returns to the plan screen, Back leads home.
  press(w, "Save Feedback");
  EXPECT_NE(label(w.start_frame, "Feedback"), nullptr);
  press(w, "Back");
  EXPECT_NE(label(w.start_frame, "Your KeyStave Plan"), nullptr);
  press(w, "Back");
  EXPECT_NE(label(w.start_frame, "Main Actions"), nullptr);
}

// An open tooltip must close when its widget's screen is replaced.
TEST_F(HomeScreens, TooltipIsGoneAfterTheScreenSwitch) {
  auto& w = start_home();
  press(w, "View Plan");
  QPushButton* back = button(w.start_frame, "Back");
  w.tooltips.show_tooltip(back, "Return to the previous screen.");
  ASSERT_NE(w.tooltips.tooltip_window(), nullptr);
  click(back);
  settle();
  EXPECT_EQ(w.tooltips.tooltip_window(), nullptr);
  EXPECT_FALSE(w.tooltips.tooltip_pending());
  // A tooltip pending for a widget of the old screen never opens.
  QPushButton* view = button(w.start_frame, "View Plan");
  // The tooltip is scheduled for a button of the screen that the next press replaces.
  w.tooltips.schedule_tooltip(view, "Open the current KeyStave practice route.");
  press(w, "View Plan");
  w.tooltips.show_pending_tooltip();
  EXPECT_EQ(w.tooltips.tooltip_window(), nullptr);
}

// Returns "" when no wizard label starts with "Step ", so a failed comparison shows an empty step.
std::string step_text(testing::TestTypingApp& w) {
  for (QLabel* l : w.wizard_frame->findChildren<QLabel*>())
    if (l->text().startsWith("Step ")) return l->text().toStdString();
  return "";
}

void key(testing::TestTypingApp& w, Qt::Key k) {
  // Keys go to the focused widget, falling back to the window itself when nothing has focus.
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
  QTest::keyClick(target, k);
  settle();
}

TEST_F(HomeScreens, WizardForwardAndBackByButtonsReturnAndSpace) {
  auto& w = start_home();
  // The window must be active for focus and key clicks to reach the wizard.
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  press(w, "Setup Wizard");
  EXPECT_EQ(w.shown_frame(), w.wizard_frame);
  EXPECT_EQ(step_text(w), "Step 1 of 5");
  EXPECT_NE(label(w.wizard_frame, "Welcome to KeyStave"), nullptr);
  EXPECT_NE(label(w.wizard_frame, "Current User: Guest"), nullptr);
  key(w, Qt::Key_Return);
  EXPECT_EQ(step_text(w), "Step 2 of 5");
  ASSERT_NE(w.name_entry, nullptr);
  EXPECT_TRUE(w.name_entry->hasFocus());
  EXPECT_FALSE(w.name_entry->accessibleName().isEmpty());
  // The space in "Sa m" checks that Space types into the entry instead of advancing the wizard.
  QTest::keyClicks(w.name_entry, "Sa m");
  settle();
  EXPECT_EQ(w.name_entry->text(), "Sa m");  // the space went into the entry
  EXPECT_EQ(step_text(w), "Step 2 of 5");
  key(w, Qt::Key_Return);  // Return advances from the entry too
  EXPECT_EQ(step_text(w), "Step 3 of 5");
  // The name is stored in the state when Return leaves step 2.
  EXPECT_EQ(w.state().user_name, "Sa m");
  press(w, "\u2190 Back");
  EXPECT_EQ(w.name_entry->text(), "Sa m");
  press(w, "Continue \u2192");
  // Going back to step 2 and then continuing lands on step 3, and Space advances from there to
  // step 4.
  key(w, Qt::Key_Space);
  EXPECT_EQ(step_text(w), "Step 4 of 5");
  press(w, "Continue \u2192");
  EXPECT_EQ(step_text(w), "Step 5 of 5");
  EXPECT_NE(label(w.wizard_frame, "First Typing Check"), nullptr);
  press(w, "Start Lessons \u2192");
  EXPECT_EQ(w.shown_frame(), w.lesson_frame);
  // Leaving the wizard must remove its key bindings, or Return and Space would act on later
  // screens.
  EXPECT_FALSE(w.wizard_keys_bound());
}

TEST_F(HomeScreens, WizardBackToStartAndSkipLeaveNoBindings) {
  auto& w = start_home();
  press(w, "Setup Wizard");
  press(w, "Back to Start");
  EXPECT_EQ(w.shown_frame(), w.start_frame);
  EXPECT_FALSE(w.wizard_keys_bound());
  EXPECT_NE(label(w.start_frame, "Main Actions"), nullptr);

  press(w, "Setup Wizard");
  EXPECT_EQ(step_text(w), "Step 1 of 5");  // every run starts at page 1
  press(w, "Skip for now - you can always return later from the Start Screen");
  EXPECT_EQ(w.shown_frame(), w.lesson_frame);
  EXPECT_FALSE(w.wizard_keys_bound());
}

TEST_F(HomeScreens, MissingWizardPictureGivesThePlainBackgroundAndOneLine) {
  auto& w = start_home();
  StateSeam::state(w.app()).wizard_background_path = (f.dir / "no_such_picture.png").string();
  // The console is cleared so only what the wizard prints is counted.
  f.console.str("");
  press(w, "Setup Wizard");
  press(w, "Continue \u2192");
  // With the picture missing, the wizard frame's palette gives the plain background and no
  // background label is created.
  EXPECT_EQ(w.wizard_frame->palette().color(QPalette::Window), QColor("#BFEAF5"));
  EXPECT_EQ(w.wizard_frame->findChild<QLabel*>("wizard_background"), nullptr);
  const std::string text = f.console.text();
  // Exactly one newline: a single console line, naming the missing file.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  EXPECT_NE(text.find("no_such_picture.png"), std::string::npos);
}

}  // namespace
}  // namespace ks
