// Real key events typed into the real lesson screen on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "app_fixture.hpp"
#include "support/json_lines.hpp"
#include "testing/state_seam.hpp"

namespace ks {
namespace {

using testing::AppFixture;
using testing::TestTypingApp;

// Gives the colour name of character i from the document's character format, not from drawn
// pixels.
QString colour_at(const QTextEdit* box, int i) {
  QTextCursor cursor(box->document());
  cursor.setPosition(i + 1);  // the format of the character before the cursor
  return cursor.charFormat().foreground().color().name();
}

// One letter per character of the box: 'G' green, 'Y' yellow, '-' grey, 'R' red,
// 'w' white (untagged).
std::string colours(const QTextEdit* box) {
  std::string out;
  const int length = static_cast<int>(box->toPlainText().size());
  for (int i = 0; i < length; ++i) {
    const QString name = colour_at(box, i);
    // A colour not in the table shows as '?', so an unexpected colour fails the string comparison
    // visibly.
    out += name == "#4caf50"   ? 'G'
           : name == "#ffd54f" ? 'Y'
           : name == "#aaaaaa" ? '-'
           : name == "#ff5252" ? 'R'
           : name == "#ffffff" ? 'w'
                               : '?';
  }
  return out;
}

// Starts the app, waits for the window to be active with focus in the input box, then sets the
// target in the state and draws it on the prompt, so typed keys are checked against it.
struct TypingWindow : AppFixture {
  TestTypingApp& w;
  LessonScreen& lesson;
  QTextEdit* box;

  explicit TypingWindow(const std::string& target)
      : w(start()), lesson(*w.lesson_frame), box(lesson.input_box) {
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_TRUE(box->hasFocus());
    StateSeam::state(w.app()).target_text = target;
    StateSeam::state(w.app()).visual_feedback_enabled =
        false;  // steady colours to read; pulses have their test
    lesson.set_prompt_text(target);
  }
  AppState& state() { return StateSeam::state(w.app()); }
  const SentenceCapture& capture() { return w.app().capture(); }
  // A key typed with its press at t and release at t + 0.125.
  void type(char ch, double t) { testing::strike(box, clock, ch, t, 0.125); }
  void click(Qt::Key key, double t, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    testing::strike(box, clock, key, t, 0.125, mods);
  }
  // Joins the lit keys with single blanks, as in "SPCE:1" for one lit key.
  std::string lit_keys() const {
    std::string out;
    for (const std::string& key : lesson.keyboard_frame->lit_keys())
      out += (out.empty() ? "" : " ") + key;
    return out;
  }
  std::string wpm() const { return lesson.coach_panel->coach_wpm_value->text().toStdString(); }
};

TEST(TypingLoop, ShiftedTheTypedIntoTheBoxIsLoggedAndColoured) {
  TypingWindow t("The cat");
  t.type('T', 1000.0);  // Shift goes down first and up last
  t.type('h', 1000.5);
  t.type('e', 1000.75);

  ASSERT_EQ(t.capture().keystroke_log().size(), 3u);
  const auto& log = t.capture().keystroke_log();
  EXPECT_EQ(log[0].key, "T");
  EXPECT_EQ(log[0].index, 0);
  // The first key has no earlier release, so it has no flight time.
  EXPECT_FALSE(log[0].flight_time);
  // The h press at 1000.5 minus the T release at 1000.125 gives 0.375.
  EXPECT_EQ(log[1].flight_time, 0.375);
  EXPECT_EQ(log[2].index, 2);
  EXPECT_EQ(log[2].dwell_time, 0.125);
  std::vector<std::string> digraphs;
  for (const DigraphEntry& entry : t.capture().digraph_log()) digraphs.push_back(entry.digraph);
  // The three-letter "The" is logged alongside the two letter pairs.
  EXPECT_EQ(digraphs, (std::vector<std::string>{"Th", "he", "The"}));
  EXPECT_EQ(t.state().profile_stats["Guest"]["total_keys_pressed"], 3);

  // The three typed letters are green, the next character is yellow and the rest are grey.
  EXPECT_EQ(colours(t.lesson.prompt_box), "GGGY---");
  EXPECT_EQ(colours(t.box), "GGG");
  EXPECT_EQ(t.lit_keys(), "SPCE:1");  // the next character is a blank
  // Three characters are 0.6 words over 0.875/60 minutes, which gives 41.14.
  EXPECT_EQ(t.wpm(), "41.1");         // 3 characters in 0.875 s

  t.type(' ', 1001.0);  // a trailing blank is not part of the typed text yet
  EXPECT_EQ(t.capture().keystroke_log().back().event_type, "SPACE");
  // The logged blank keeps index 2, the last typed letter's index.
  EXPECT_EQ(t.capture().keystroke_log().back().index, 2);
  EXPECT_EQ(t.lit_keys(), "AB03:1");  // but it is behind the typist: c is next
  t.type('c', 1001.25);
  // c lands at index 4, after the blank at index 3.
  EXPECT_EQ(t.capture().keystroke_log().back().index, 4);
  EXPECT_EQ(colours(t.lesson.prompt_box), "GGGGGY-");
  EXPECT_EQ(t.lit_keys(), "AC01:1");
}

TEST(TypingLoop, AWrongKeyIsMarkedAndBackSpaceResolvesIt) {
  TypingWindow t("cats");
  t.type('c', 1000.0);
  t.type('x', 1000.25);
  // The wrong position and the next character are both yellow.
  EXPECT_EQ(colours(t.lesson.prompt_box), "GYY-");
  EXPECT_EQ(colours(t.box), "GR");
  EXPECT_EQ(t.lit_keys(), "AD05:1");
  ASSERT_EQ(t.capture().error_events().size(), 1u);
  EXPECT_EQ(t.capture().error_events()[0].typed_snapshot, "cx");

  t.click(Qt::Key_Backspace, 1001.0);
  EXPECT_EQ(t.box->toPlainText(), "c");
  EXPECT_EQ(t.capture().error_events()[0].resolved, true);
  EXPECT_EQ(t.capture().error_events()[0].backspaces_used, 1);
  // Backspace pressed at 1001.0 minus the wrong key's press at 1000.25 gives 0.75.
  EXPECT_EQ(t.capture().error_latencies(), std::vector<double>{0.75});
  EXPECT_EQ(t.capture().keystroke_log().back().event_type, "CORRECTION");
  EXPECT_EQ(t.capture().keystroke_log().back().index, 2);
  EXPECT_EQ(colours(t.lesson.prompt_box), "GY--");
  EXPECT_EQ(t.lit_keys(), "AC01:1");
  EXPECT_EQ(t.state().profile_stats["Guest"]["total_backspaces"], 1);
}

TEST(TypingLoop, ModifiersArrowsAndAnEmptyBoxBackSpace) {
  TypingWindow t("cat");
  t.click(Qt::Key_Control, 1000.0);
  t.click(Qt::Key_Alt, 1000.25);
  t.click(Qt::Key_Shift, 1000.5);
  t.click(Qt::Key_Left, 1000.75);
  // Only one of the four keys counts toward the total of keys pressed, and none enters the
  // keystroke log.
  EXPECT_EQ(t.state().profile_stats["Guest"]["total_keys_pressed"], 1);
  EXPECT_TRUE(t.capture().keystroke_log().empty());
  t.click(Qt::Key_Backspace, 1001.0);
  ASSERT_EQ(t.capture().keystroke_log().size(), 1u);
  // A Backspace on an empty box is still logged, with index 1.
  EXPECT_EQ(t.capture().keystroke_log()[0].index, 1);
}

TEST(TypingLoop, ThePulseFlashesTheCorrectColourAndRestoresIt) {
  TypingWindow t("cat");
  t.state().visual_feedback_enabled = true;
  t.type('c', 1000.0);
  // Right after the key, the letter shows the pulse colour instead of the steady green.
  EXPECT_EQ(colour_at(t.lesson.prompt_box, 0), "#66bb6a");
  QTest::qWait(150);
  // After 150 ms the pulse is over and the steady colours are back.
  EXPECT_EQ(colours(t.lesson.prompt_box), "GY-");
}

TEST(TypingLoop, TheTimerKeepsTheLiveSpeedCurrent) {
  TypingWindow t("cat");
  t.type('c', 1000.0);
  // One character is 0.2 words; over 0.1 minute that is 2.0 WPM.
  t.clock.set(1006.0);  // a tenth of a minute after the first press
  // Long enough for the live-speed timer to tick and redraw.
  QTest::qWait(120);
  EXPECT_EQ(t.wpm(), "2.0");
}

TEST(TypingLoop, PastingPastTheEndCompletesWithAWrongSentence) {
  TypingWindow t("ab");
  t.type('a', 1000.0);
  QApplication::clipboard()->setText("bc");
  // The paste makes the typed text "abc", one past the two-character target, and one session
  // record is written.
  t.click(Qt::Key_V, 1000.5, Qt::ControlModifier);
  const auto records = load_json_lines(t.dir / "typing_sessions.json");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["final_typed_text"], "abc");
  EXPECT_EQ(records[0]["completed_clean"], false);
  EXPECT_EQ(records[0]["error_events"][0]["started_at_index"], 2);
  // Index 2 is past the target's end, so no character was expected there.
  EXPECT_EQ(records[0]["error_events"][0]["expected_char"], "");
  EXPECT_EQ(records[0]["error_events"][0]["typed_char"], "c");
}

TEST(TypingLoop, ACompletedSentenceShowsTheFinalSpeedUntilTheNextKey) {
  TypingWindow t("ab");
  t.state().result_cards_enabled = false;  // an open card would take the box's focus
  t.type('a', 1000.0);
  t.type('b', 1000.25);  // two keys in 0.375 s
  EXPECT_EQ(load_json_lines(t.dir / "typing_sessions.json").size(), 1u);
  EXPECT_EQ(t.lesson.coach_panel->coach_wpm_title->text(), "Final WPM");
  // Two characters are 0.4 words over 0.375/60 minutes, which gives 64.0.
  EXPECT_EQ(t.wpm(), "64.0");
  EXPECT_TRUE(t.box->toPlainText().isEmpty());
  const QString next = QString::fromStdString(t.state().target_text);
  EXPECT_EQ(t.lesson.prompt_box->toPlainText(), next);
  QTest::qWait(120);
  // After a timer interval the final speed is still shown, not replaced by the live one.
  EXPECT_EQ(t.wpm(), "64.0");

  t.clock.set(1002.0);
  QTest::keyPress(t.box, next[0].toLatin1());
  // The first key of the next sentence switches the title back to live.
  EXPECT_EQ(t.lesson.coach_panel->coach_wpm_title->text(), "Live WPM");
}

TEST(TypingLoop, KeysAreIgnoredOnceTheLessonScreenIsLeft) {
  TypingWindow t("cat");
  t.w.return_to_start();
  t.type('c', 1000.0);
  // After return_to_start, keys typed into the box are neither logged nor counted.
  EXPECT_TRUE(t.capture().keystroke_log().empty());
  EXPECT_TRUE(t.state().profile_stats.empty());
}

}  // namespace
}  // namespace ks
