// Whole sentences typed into the real lesson screen, with mistakes corrected by BackSpace:
// each completion saves one record, shows its results, sets the next sentence with the
// reasons for it, and opens a result card whose buttons work.
#include <gtest/gtest.h>

#include <QApplication>
#include <QRegularExpression>
#include <QTest>

#include "app_fixture.hpp"
#include "core/typing_statistics.hpp"
#include "flow/texts/coach_status.hpp"
#include "support/files.hpp"
#include "support/pytext.hpp"
#include "support/text.hpp"
#include "ui/result_card_host.hpp"

namespace ks {
namespace {

using testing::AppFixture;
using testing::click;

// Converts a label's text to std::string so it can be compared directly with Json strings and
// std::string values.
std::string text_of(const QLabel* label) { return label->text().toStdString(); }

// Starts the app and keeps handles to the lesson screen's input box and the result-card host, plus
// a simulated clock `t` that every keystroke is stamped with and then moves forward.
struct LessonWindow : AppFixture {
  testing::TestTypingApp& w;
  LessonScreen& lesson;
  QTextEdit* box;
  ResultCardHost* host;
  double t = 1000.0;

  // Members are initialised in declaration order: `lesson` reads `w` and `box` reads `lesson`, so
  // the fields must stay declared as w, lesson, box.
  LessonWindow() : w(start()), lesson(*w.lesson_frame), box(lesson.input_box) {
    // Found by type among the window's children; the test later dereferences it, so the window
    // must hold one.
    host = w.findChild<ResultCardHost*>();
    focus_box();
  }
  // The typist clicks back into the box.
  void focus_box() {
    // The window is activated and awaited first, because the box only takes keyboard focus in an
    // active window.
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    box->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(box->hasFocus());
  }
  void key(char ch) {
    // Each character advances the clock by 0.25 seconds, so successive strikes carry rising times.
    testing::strike(box, clock, ch, t, 0.09);
    t += 0.25;
  }
  void backspace() {
    testing::strike(box, clock, Qt::Key_Backspace, t, 0.08);
    t += 0.3;
  }
  // Types the sentence now set, with a wrong key and its correction at `mistake_at`.
  void type_sentence(std::size_t mistake_at) {
    // Copied before typing, because completing the sentence on its last key replaces `target_text`
    // with the next lesson.
    const std::string target = w.state().target_text;
    for (std::size_t i = 0; i < target.size(); ++i) {
      // The wrong key is 'q', or 'z' when the right key is 'q', so it always differs from the
      // expected one. For example, "quiet" with mistake_at 0 types z, BackSpace, q, u, i, e, t.
      // std::string::npos never matches an index, so it types the sentence with no mistake.
      if (i == mistake_at) {
        key(target[i] == 'q' ? 'z' : 'q');
        backspace();
      }
      key(target[i]);
    }
    // The 5-second gap keeps the next sentence's first stroke well apart in time from this
    // sentence's last stroke.
    t += 5.0;
  }
};

// Keeps only the four completion event types from index `from` onward, in logged order, including
// duplicates. A repeated or missing step therefore shows up in the comparison.
std::vector<std::string> completion_events(const std::vector<Json>& events, std::size_t from) {
  static const std::vector<std::string> kinds{"completion_threshold_reached",
                                              "entered_handle_session_complete",
                                              "typing_session_saved", "next_lesson_displayed"};
  std::vector<std::string> out;
  for (std::size_t i = from; i < events.size(); ++i) {
    const std::string type = events[i]["event_type"];
    if (std::find(kinds.begin(), kinds.end(), type) != kinds.end()) out.push_back(type);
  }
  return out;
}

// Collects keys in whatever order the Json type iterates them, so the comparison below checks both
// the field order and the field set.
std::vector<std::string> record_keys(const Json& record) {
  std::vector<std::string> keys;
  for (const auto& item : record.items()) keys.push_back(item.key());
  return keys;
}

TEST(SessionLoop, SentencesTypedWithCorrectionsCloseTheAdaptiveLoop) {
  LessonWindow f;
  const AppState& s = f.w.state();
  // The first record has no earlier decision, so its receipt is null. Each later record must carry
  // the receipt that the previous completion displayed.
  Json previous_receipt = nullptr;
  // Counts the events already logged at startup, so only the events from each sentence are
  // matched.
  std::size_t events_before = f.w.app().load_debug_events().size();
  // The positions include 0, which puts the wrong key before any correct key of the sentence.
  const std::size_t mistakes[] = {3, 0, 7};

  for (int sentence = 0; sentence < 3; ++sentence) {
    SCOPED_TRACE(sentence);
    const std::string target = s.target_text;
    f.type_sentence(mistakes[sentence]);

    const auto lines = read_lines(f.dir / "typing_sessions.json");
    // One line is appended per completed sentence: after sentence n, the file holds n + 1 lines.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(sentence + 1));
    const Json record = *loads(lines.back());
    // Re-serialising the parsed record must reproduce the stored line byte for byte.
    EXPECT_EQ(lines.back(), dumps(record));
    EXPECT_EQ(
        record_keys(record),
        (std::vector<std::string>{
            "timestamp", "user", "target_text", "final_typed_text", "completed_clean",
            "error_summary", "error_pressure", "error_events", "session_duration",
            "session_quality", "lesson_decision_receipt", "pattern_summary", "pattern_history",
            "pattern_candidates", "keystrokes", "digraphs", "session_signals"}));
    EXPECT_EQ(record["target_text"], target);
    EXPECT_EQ(record["final_typed_text"], target);
    // Clean even though a mistake was typed, because the mistake was erased before the sentence
    // ended. The single error event is recorded as resolved.
    EXPECT_EQ(record["completed_clean"], true);
    ASSERT_EQ(record["error_events"].size(), 1u);
    EXPECT_EQ(record["error_events"][0]["resolved"], true);
    EXPECT_EQ(record["lesson_decision_receipt"], previous_receipt);
    // Counts only the earlier records: 0, 1 and 2 for the three sentences.
    EXPECT_EQ(record["pattern_history"]["historical_session_count"], sentence);

    const auto events = f.w.app().load_debug_events();
    EXPECT_EQ(
        completion_events(events, events_before),
        (std::vector<std::string>{"completion_threshold_reached", "entered_handle_session_complete",
                                  "typing_session_saved", "next_lesson_displayed"}));
    const Json next = events.back()["details"];
    ASSERT_EQ(events.back()["event_type"], "next_lesson_displayed");
    EXPECT_EQ(next["new_target_text"], s.target_text);
    EXPECT_EQ(next["lesson_decision_receipt"]["source_completed_lesson_text"], target);
    EXPECT_EQ(next["lesson_decision_receipt"]["next_lesson_text"], s.target_text);
    // Saved so the next sentence's record can be checked against the receipt shown now.
    previous_receipt = next["lesson_decision_receipt"];
    events_before = events.size();

    // The screen: status, detail, lesson type, guide panel and the new prompt.
    const std::string status = text_of(f.lesson.status_label);
    // A start-of-string match. The 18 characters removed next are "Session Complete!" (17) plus
    // the newline.
    ASSERT_EQ(status.rfind("Session Complete!\n", 0), 0u);
    const std::string insight = status.substr(18);
    EXPECT_FALSE(insight.empty());
    std::vector<std::string> names;
    for (const auto& slow : analyze_digraphs(record["digraphs"])) names.push_back(slow.digraph);
    const std::string detail = text_of(f.lesson.detail_label);
    EXPECT_EQ(detail.substr(0, detail.find('\n')), "Slowest transitions: " + py_repr(Json(names)));
    const std::string final_wpm = f.lesson.coach_panel->coach_wpm_value->text().toStdString();
    // After the "WPM Change" line, "Recent WPM" lists `sentence` earlier values, each followed by
    // ", ", and ends with the panel's final WPM. Sentence 2 therefore expects two earlier values
    // before the final one.
    EXPECT_TRUE(QString::fromStdString(detail).contains(QRegularExpression(
        QString::fromStdString("\nWPM Change: .+\nRecent WPM: (.+, ){" + std::to_string(sentence) +
                               "}" + final_wpm + "$"))))
        << detail;
    if (sentence == 0) {
      // The first sentence has nothing to compare with, so the change reads "0 (No change)".
      EXPECT_NE(detail.find("\u27A1\uFE0F 0 (No change)"), std::string::npos);
    }
    EXPECT_EQ(f.lesson.coach_panel->coach_wpm_title->text(), "Final WPM");
    EXPECT_EQ(text_of(f.lesson.lesson_type_label), next["lesson_type"]);
    EXPECT_TRUE(QString::fromStdString(text_of(f.lesson.lesson_type_label))
                    .contains(QRegularExpression("^Lesson Type: (General Practice|Movement|"
                                                 "Pattern Focus|Flow Practice) \\((Easy|Medium|"
                                                 "Hard)\\)$")));
    EXPECT_EQ(text_of(f.lesson.coach_panel->coach_status_value), short_status_for_panel(insight));
    // The panel shows at most three of the slowest digraphs, joined by ", ", or "Typing rhythm."
    // when there are none.
    names.resize(std::min<std::size_t>(3, names.size()));
    EXPECT_EQ(text_of(f.lesson.coach_panel->coach_pattern_value),
              names.empty() ? "Typing rhythm." : join(names, ", "));
    EXPECT_EQ(text_of(f.lesson.coach_panel->coach_error_value), record["error_summary"]);
    EXPECT_EQ(f.lesson.prompt_box->toPlainText().toStdString(), s.target_text);
    // The input box is emptied, ready for the new prompt.
    EXPECT_TRUE(f.box->toPlainText().isEmpty());

    // Capture state empty for the next sentence.
    EXPECT_TRUE(f.w.app().capture().keystroke_log().empty());
    EXPECT_TRUE(f.w.app().capture().digraph_log().empty());
    EXPECT_TRUE(f.w.app().capture().press_times().empty());
    EXPECT_TRUE(f.w.app().capture().error_latencies().empty());
    EXPECT_TRUE(f.w.app().capture().error_events().empty());
    EXPECT_FALSE(f.w.app().capture().active_error());
    EXPECT_FALSE(f.w.app().capture().last_release_time());
    // Counts completed sentences, not attempts.
    EXPECT_EQ(s.session_count, sentence + 1);

    // The result card, closed by a different button each time.
    ResultCard* card = f.host->card();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->isVisible());
    // The last card is closed with the off button, so the extra sentence at the end shows that no
    // card opens while cards are off.
    if (sentence == 2) {
      click(card->turn_off_button);
      EXPECT_FALSE(s.result_cards_enabled);
      EXPECT_EQ(f.lesson.coach_panel->coach_result_card_button->text(), "Cards: Off");
    } else {
      click(card->continue_button);
    }
    QApplication::processEvents();
    // Flushes pending deferred deletions, so a card removed with deleteLater is gone before the
    // host is asked for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f.host->card(), nullptr);
    // Clicking a card button took focus away from the box, so focus is restored before the next
    // sentence.
    f.focus_box();
  }

  f.type_sentence(1);  // cards are off now: no card
  EXPECT_EQ(read_lines(f.dir / "typing_sessions.json").size(), 4u);
  EXPECT_EQ(f.host->card(), nullptr);
}

// The failed save is told in its own box, once, not through the error hook.
TEST(SessionLoop, AFailedSaveShowsOneBoxAndKeepsTheSentence) {
  LessonWindow f;
  // A directory at the file's path makes writing the record fail.
  std::filesystem::create_directory(f.dir / "typing_sessions.json");
  const std::string target = f.w.state().target_text;
  // With npos, the sentence is typed without any mistake.
  f.type_sentence(std::string::npos);
  // After the failed save, the sentence, the typed text and one keystroke entry per character (as
  // text_length counts them) all stay in place, ready for another try.
  EXPECT_EQ(f.w.state().target_text, target);
  EXPECT_EQ(f.box->toPlainText().toStdString(), target);
  EXPECT_EQ(f.w.app().capture().keystroke_log().size(), text_length(target));
  for (const Json& event : f.w.app().load_debug_events())
    EXPECT_NE(event["event_type"], "ui_callback_exception");
  // Exactly one message box is recorded, and its text begins with the kind, then the title, " | "
  // and the message.
  ASSERT_EQ(f.w.boxes.size(), 1u);
  EXPECT_EQ(f.w.boxes[0].rfind(
                "error KeyStave could not save | KeyStave could not save this sentence:\n", 0),
            0u)
      << f.w.boxes[0];
}

}  // namespace
}  // namespace ks
