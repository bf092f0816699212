// The developer build's screens in a real window: reached from the start screen only in
// developer mode, each one there and back, and what each shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>

#include "app_fixture.hpp"
#include "records/debug_log.hpp"
#include "records/settings.hpp"
#include "testing/console_capture.hpp"
#include "widget_find.hpp"

namespace ks {
namespace {

using testing::AppFixture;
using testing::button;
using testing::click;
using testing::label;

// Screens here name their text boxes after their titles, such as "Beta Self-Test", so tests look
// the boxes up by that name.
QPlainTextEdit* text_box(QWidget* root, const QString& name) {
  return testing::find_by_name<QPlainTextEdit>(root, name);
}

using testing::press;
using testing::settle;

// This counts the beta_self_test_ran events in the debug log. The self-test test expects one more
// after each visit to the screen.
long long self_test_events(const AppFixture& f) {
  long long n = 0;
  for (const Json& e : load_debug_events(f.dir / DEBUG_LOG_FILE, testing::quiet_console()))
    if (e["event_type"] == "beta_self_test_ran") ++n;
  return n;
}

// The AppFixture is a member, so one test can build, drop and rebuild windows from it.
class DeveloperScreens : public ::testing::Test {
 protected:
  testing::TestTypingApp& start_home(DeveloperMode mode) {
    // The mode has to be set before the window is built, because start_at_first_screen passes
    // developer_mode to the window's constructor.
    f.developer_mode = mode;
    // Marking the beta intro as seen makes the start screen, with its Main Actions, the first
    // screen.
    f.dir.write(SETTINGS_FILE, "{\"beta_intro_seen\": true}");
    return f.start_at_first_screen();
  }
  AppFixture f;
};

TEST_F(DeveloperScreens, OnlyTheDeveloperBuildOffersThemAndChecksTheLibrary) {
  {
    // The captured console is cleared before each start, so the smoke-test check sees only that
    // window's lines.
    f.console.str("");
    auto& shipped = start_home(DeveloperMode::off);
    EXPECT_FALSE(shipped.state().developer_mode);
    EXPECT_NE(label(shipped.start_frame, "Main Actions"), nullptr);
    EXPECT_EQ(button(shipped.start_frame, "Developer Tools"), nullptr);
    EXPECT_EQ(f.console.text().find("LESSON LIBRARY SMOKE TEST"), std::string::npos);
  }
  // The shipped window is destroyed before the developer one is made. The block above keeps the
  // `shipped` reference from outliving it.
  f.window.reset();
  f.console.str("");
  auto& dev = start_home(DeveloperMode::on);
  EXPECT_TRUE(dev.state().developer_mode);
  EXPECT_NE(button(dev.start_frame, "Developer Tools"), nullptr);
  // Only the developer build prints the lesson-library smoke test when it starts.
  EXPECT_NE(f.console.text().find("KEYSTAVE LESSON LIBRARY SMOKE TEST\n"), std::string::npos);
}

TEST_F(DeveloperScreens, EachScreenOpensFromTheStartScreenAndLeadsBack) {
  auto& w = start_home(DeveloperMode::on);
  press(w, "Developer Tools");
  EXPECT_NE(label(w.start_frame, "Developer Tools"), nullptr);
  EXPECT_NE(label(w.start_frame,
                  "Developer-only tools for reviewing local feedback, bug reports, "
                  "profile data, and beta testing information."),
            nullptr);
  QPushButton* review = button(w.start_frame, "Feedback & Data Review");
  ASSERT_NE(review, nullptr);
  EXPECT_EQ(review->accessibleName(), "Feedback & Data Review");
  // This placeholder is listed but stays disabled.
  QPushButton* coming = button(w.start_frame, "Bug Report Filters - Coming Soon");
  ASSERT_NE(coming, nullptr);
  EXPECT_FALSE(coming->isEnabled());

  // Each tool is paired with a label that only its own screen shows. Pressing the button alone
  // would not prove the screen changed.
  const std::vector<std::pair<QString, QString>> tools = {
      {"Feedback & Data Review", "Recent Feedback Preview"},
      {"Submission Package Review",
       "Review locally created submission packages before online submission is connected."},
      {"Beta Self-Test", "Developer-only local health check for the current beta build."},
  };
  for (const auto& [tool, marker] : tools) {
    SCOPED_TRACE(tool.toStdString());
    press(w, tool);
    EXPECT_NE(label(w.start_frame, tool), nullptr);
    EXPECT_NE(label(w.start_frame, marker), nullptr);
    EXPECT_NE(label(w.start_frame, "Current User: Guest"), nullptr);
    testing::expect_named(w.start_frame);
    // Back from any tool returns to the Developer Tools menu. Only the second Back, after the
    // loop, reaches Main Actions.
    press(w, "Back");
    EXPECT_NE(label(w.start_frame, "Developer Tools"), nullptr);
  }
  press(w, "Back");
  EXPECT_NE(label(w.start_frame, "Main Actions"), nullptr);
}

TEST_F(DeveloperScreens, FeedbackReviewShowsTheProfilesNewestFeedback) {
  // There are two events: Guest's, with an empty message and submitted false, and one from Ana.
  // The summary then counts 1 event for the current user out of 2 saved. The preview shows only
  // Guest's event, with the empty message as "(No note)" and false as "False", followed by a line
  // of 60 dashes.
  f.dir.write("feedback_log.json",
              "{\"user\": \"Guest\", \"feedback_type\": \"too_hard\", \"message\": \"\", "
              "\"submitted\": false}\n"
              "{\"user\": \"Ana\", \"feedback_type\": \"bug_report\", \"message\": \"x\"}\n");
  auto& w = start_home(DeveloperMode::on);
  press(w, "Developer Tools");
  press(w, "Feedback & Data Review");
  EXPECT_NE(label(w.start_frame,
                  "Current User: Guest\nSessions for this user: 0\nFeedback events for this user: "
                  "1\nTotal feedback events saved: 2\nBaseline WPM: Not completed"),
            nullptr);
  QPlainTextEdit* preview = text_box(w.start_frame, "Recent Feedback Preview");
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->toPlainText().toStdString(),
            "Type: too_hard\nSubmitted: False\nMessage: (No note)\n" + std::string(60, '-') + "\n");
  // The feedback preview can be edited, while the package review and the self-test report are
  // read-only.
  EXPECT_FALSE(preview->isReadOnly());
}

TEST_F(DeveloperScreens, PackageReviewReadsTheFolderNow) {
  auto& w = start_home(DeveloperMode::on);
  press(w, "Developer Tools");
  press(w, "Submission Package Review");
  QPlainTextEdit* review = text_box(w.start_frame, "Submission Package Review");
  ASSERT_NE(review, nullptr);
  EXPECT_TRUE(review->isReadOnly());
  EXPECT_TRUE(review->toPlainText().startsWith("No local submission packages found yet."));
  press(w, "Back");
  // The review is rebuilt on each visit. A package written while away appears on return, listed by
  // name even though its contents are not valid JSON.
  f.dir.write("keystave_submission_Guest_2026-01-01_10-00-00.json", "{not json");
  press(w, "Submission Package Review");
  EXPECT_TRUE(text_box(w.start_frame, "Submission Package Review")
                  ->toPlainText()
                  .contains("keystave_submission_Guest_2026-01-01_10-00-00.json"));
}

TEST_F(DeveloperScreens, SelfTestRunsAgainOnEveryVisitAndLeavesNoFile) {
  auto& w = start_home(DeveloperMode::on);
  press(w, "Developer Tools");
  press(w, "Beta Self-Test");
  // The session file's checks come back from the store's thread.
  w.app().wait_for_session_file_reads();
  settle();
  QPlainTextEdit* report = text_box(w.start_frame, "Beta Self-Test");
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(report->isReadOnly());
  const QString text = report->toPlainText();
  EXPECT_TRUE(text.startsWith("BETA SELF-TEST\n--------------\nApp Version: 0.1.7-beta\n"));
  EXPECT_TRUE(text.contains("[PASS] Local folder write tests\n"));
  EXPECT_TRUE(text.contains("[PASS] Settings file\n    Readable JSON: settings.json\n"));
  EXPECT_TRUE(text.contains("[PASS] Debug event write\n"));
  EXPECT_EQ(self_test_events(f), 1);
  // The self-test's write check leaves none of its temporary file behind.
  EXPECT_FALSE(std::filesystem::exists(f.dir / "keystave_self_test.tmp"));
  // Back from the feedback screen builds the self-test again.
  press(w, "Save Feedback");
  EXPECT_NE(label(w.start_frame, "Feedback"), nullptr);
  press(w, "Back");
  w.app().wait_for_session_file_reads();
  settle();
  EXPECT_NE(text_box(w.start_frame, "Beta Self-Test"), nullptr);
  EXPECT_EQ(self_test_events(f), 2);
}

}  // namespace
}  // namespace ks
