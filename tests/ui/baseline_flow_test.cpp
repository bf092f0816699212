// The baseline check and the adaptive start on the real window: prompts typed with real
// key events into the input box, the closing screen waited out on the test's clock, and
// the files they leave; and the quick feedback screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "app_fixture.hpp"
#include "support/files.hpp"
#include "support/json.hpp"
#include "widget_find.hpp"

namespace ks {
namespace {

using testing::AppFixture;

struct BaselineWindow : AppFixture {
  testing::TestTypingApp& w;
  LessonScreen& lesson;
  ClockTimers timers{clock};
  double t = 1000.0;

  BaselineWindow() : w(start()), lesson(*w.lesson_frame) {
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    w.app().attach_timers(timers);
  }
  AppState& state() { return w.state(); }
  std::string prompt() const { return lesson.prompt_box->toPlainText().toStdString(); }
  std::string lesson_type() const { return lesson.lesson_type_label->text().toStdString(); }
  // Each character pressed and released a quarter second after the last.
  void type(const std::string& text) {
    for (const char ch : text) {
      testing::strike(lesson.input_box, clock, ch, t, 0.125);
      t += 0.25;
    }
    t += 2.0;
  }
  std::vector<std::string> session_lines() const {
    return read_lines(dir / "typing_sessions.json");
  }
};

TEST(BaselineWindow, ThreePromptsTheClosingScreenAndOneAdaptiveSentence) {
  BaselineWindow f;
  f.w.start_baseline_check();
  EXPECT_EQ(f.w.shown_frame(), f.w.lesson_frame);
  EXPECT_EQ(f.prompt(), "Type at a steady pace.");
  EXPECT_EQ(f.lesson_type(), "Baseline Check (1 of 3)");
  EXPECT_TRUE(f.lesson.input_box->hasFocus());
  f.type("Type at a steady pace.");

  // Leaving for the start screen halfway through the second prompt and coming back
  // continues that prompt.
  EXPECT_EQ(f.prompt(), "Typing practice works best with steady attention.");
  f.type("Typing");
  testing::click(f.lesson.back_to_start_button);
  EXPECT_EQ(f.w.shown_frame(), f.w.start_frame);
  f.w.show_lesson_screen();
  EXPECT_EQ(f.prompt(), "Typing practice works best with steady attention.");
  EXPECT_EQ(f.lesson_type(), "Baseline Check (2 of 3)");
  EXPECT_EQ(f.lesson.input_box->toPlainText(), "");
  f.type("Typing practice works best with steady attention.");
  ASSERT_EQ(f.session_lines().size(), 2u);

  EXPECT_EQ(f.lesson_type(), "Baseline Check (3 of 3)");
  f.type("Complex phrases challenge rhythm, accuracy, and recovery.");
  EXPECT_EQ(f.prompt(), "Baseline complete!");
  EXPECT_FALSE(f.lesson.input_box->isEnabled());
  EXPECT_EQ(f.lesson.start_adaptive_button, nullptr);

  f.clock.advance(4.5);
  f.timers.run_due();
  QApplication::processEvents();  // a widget added to a shown layout shows on the next turn
  EXPECT_EQ(f.prompt(), "KeyStave is ready.");
  ASSERT_NE(f.lesson.start_adaptive_button, nullptr);
  EXPECT_TRUE(f.lesson.start_adaptive_button->isVisible());
  testing::click(f.lesson.start_adaptive_button);
  QApplication::processEvents();
  EXPECT_EQ(f.lesson.start_adaptive_button, nullptr);
  EXPECT_TRUE(f.lesson.input_box->isEnabled());
  EXPECT_TRUE(f.lesson.input_box->hasFocus())
      << (QApplication::focusWidget()
              ? QApplication::focusWidget()->metaObject()->className() + std::string(" ") +
                    QApplication::focusWidget()->objectName().toStdString() + " " +
                    QApplication::focusWidget()->accessibleName().toStdString()
              : std::string("none"));
  EXPECT_EQ(f.lesson_type(), "Lesson Type: Build Comfort (comfort)");
  EXPECT_EQ(f.prompt(), f.state().target_text);
  f.type(f.state().target_text);

  const std::vector<std::string> lines = f.session_lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(loads(lines[2])->at("target_text"),
            "Complex phrases challenge rhythm, accuracy, and recovery.");
  const std::string settings = read_file(f.dir / "settings.json").value_or("");
  const Json stored = loads(settings).value_or(Json());
  const Json& record = stored["profile_baselines"]["Guest"];
  // The record as the file holds it: its keys in order, indented four spaces a level.
  const std::string opening =
      "    \"profile_baselines\": {\n        \"Guest\": {\n"
      "            \"baseline_wpm\": " +
      dumps(record["baseline_wpm"]) + ",\n            \"avg_flight\": ";
  EXPECT_NE(settings.find(opening), std::string::npos) << settings;
  std::vector<std::string> keys;
  for (const auto& item : record.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"baseline_wpm", "avg_flight", "avg_space_time",
                                            "avg_punctuation_time", "baseline_errors",
                                            "baseline_error_pressure", "baseline_prompts_completed",
                                            "completed_at"}));
  EXPECT_EQ(record["baseline_prompts_completed"], 3);
  EXPECT_EQ(stored["current_plan_stage"], "Active Practice");
}

// No Tab walk to the start button: it has the keyboard when it appears and when the
// typist comes back to it, with no key lit on the keyboard. The release of the Return
// that pressed it lands in the input box and must not time the first key.
TEST(BaselineWindow, TheStartButtonHasTheKeyboardAndItsReturnTimesNothing) {
  BaselineWindow f;
  f.w.start_baseline_check();
  f.w.app().show_baseline_complete_screen();
  f.clock.advance(4.5);
  f.timers.run_due();
  testing::settle();
  ASSERT_NE(f.lesson.start_adaptive_button, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), f.lesson.start_adaptive_button);

  testing::click(f.lesson.back_to_start_button);
  testing::settle();
  f.w.show_lesson_screen();
  testing::settle();
  EXPECT_EQ(QApplication::focusWidget(), f.lesson.start_adaptive_button);
  EXPECT_EQ(f.prompt(), "KeyStave is ready.");
  EXPECT_TRUE(f.lesson.keyboard_frame->lit_keys().empty());

  f.clock.set(f.t);
  QTest::keyPress(f.lesson.start_adaptive_button, Qt::Key_Return);
  testing::settle();
  ASSERT_EQ(f.lesson.start_adaptive_button, nullptr);
  ASSERT_TRUE(f.lesson.input_box->hasFocus());
  f.clock.set(f.t + 0.125);
  QTest::keyRelease(f.lesson.input_box, Qt::Key_Return);
  f.t += 3.0;
  f.type(f.state().target_text.substr(0, 1));
  ASSERT_EQ(f.state().keystroke_log.size(), 1u);
  EXPECT_EQ(f.state().keystroke_log[0].flight_time, std::nullopt);
}

TEST(BaselineWindow, ClosingTheWindowDuringTheClosingScreenLeavesNoStepToRun) {
  AppFixture fixture;
  testing::TestTypingApp& w = fixture.start();
  w.start_baseline_check();
  w.app().show_baseline_complete_screen();  // on the window's own timers
  EXPECT_EQ(w.lesson_timers.pending(), 3u);
  w.close();
  EXPECT_EQ(w.lesson_timers.pending(), 0u);
  QTest::qWait(10);  // the cancelled timers go with the next turn of the loop
  EXPECT_EQ(w.lesson_frame->prompt_box->toPlainText(), "Baseline complete!");
  fixture.window.reset();
  QApplication::processEvents();
}

TEST(QuickFeedbackScreen, AButtonSavesTheFeedbackAndBackToLessonKeepsTheSentence) {
  BaselineWindow f;
  const std::string sentence = f.state().target_text;
  testing::click(f.lesson.coach_panel->coach_feedback_button);
  ASSERT_EQ(f.w.shown_frame(), f.w.start_frame);

  std::vector<QString> buttons;
  for (auto* button : f.w.start_frame->findChildren<QPushButton*>())
    buttons.push_back(button->text());
  EXPECT_EQ(buttons,
            (std::vector<QString>{"Too hard", "Too easy", "Too repetitive", "Uncomfortable",
                                  "Fatigue / tired", "Not relevant", "Back to Lesson"}));
  auto* note = f.w.start_frame->findChild<QTextEdit*>();
  ASSERT_NE(note, nullptr);
  note->setPlainText("  too many commas  ");
  QLabel* status = testing::find_by_name<QLabel>(f.w.start_frame, "Feedback status");
  ASSERT_NE(status, nullptr);

  testing::click(testing::button(f.w.start_frame, "Too hard"));
  EXPECT_EQ(status->text(), "Feedback saved: Too Hard.\nThe next lesson will be adjusted.");
  EXPECT_EQ(note->toPlainText(), "  too many commas  ");
  EXPECT_EQ(f.state().last_quick_feedback, "too_hard");
  EXPECT_EQ(f.state().profile_stats["Guest"]["quick_feedback"]["too_hard"], 1);
  const auto events = read_lines(f.dir / "feedback_log.json");
  ASSERT_EQ(events.size(), 1u);
  const Json event = loads(events[0]).value_or(Json());
  EXPECT_EQ(event["message"], "too many commas");
  EXPECT_EQ(event["source"], "lesson_feedback");
  EXPECT_EQ(event["target_text"], sentence);

  testing::click(testing::button(f.w.start_frame, "Back to Lesson"));
  EXPECT_EQ(f.w.shown_frame(), f.w.lesson_frame);
  EXPECT_EQ(f.prompt(), sentence);
  EXPECT_TRUE(f.lesson.input_box->hasFocus());
}

}  // namespace
}  // namespace ks
