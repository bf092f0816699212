// What the typist sees and where the keyboard goes: the marks as drawn pixels, a typed
// no-break space, the focus after panel buttons and the result card, and teardown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTextCursor>
#include <QTextLayout>
#include <cstdlib>
#include <functional>

#include "app_fixture.hpp"
#include "support/json_lines.hpp"
#include "testing/console_capture.hpp"
#include "testing/state_seam.hpp"
#include "ui/result_card_host.hpp"

namespace ks {
namespace {

using testing::AppFixture;
using testing::TestTypingApp;

const std::map<char, QColor> kTagColours = {{'G', QColor("#4CAF50")},
                                            {'Y', QColor("#FFD54F")},
                                            {'R', QColor("#FF5252")},
                                            {'-', QColor("#aaaaaa")}};

int distance(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
         std::abs(a.blue() - b.blue());
}

// Reads a box as drawn: for each character, the tag colour most of its glyph's solid
// pixels have (edge pixels blend with the background and neighbours, the caret is in no
// tag colour); '?' for ink in no tag colour, ' ' where nothing is drawn. Any near-white
// pixel outside the caret makes the result "white".
std::string drawn_marks(QTextEdit* box) {
  box->viewport()->repaint();
  const QImage image = box->viewport()->grab().toImage();
  const QColor background = image.pixelColor(0, 0);
  const QRect caret = box->cursorRect().adjusted(-2, -2, 2, 2);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::min({c.red(), c.green(), c.blue()}) > 200 && !caret.contains(x, y)) return "white";
    }
  }
  std::string out;
  const int length = static_cast<int>(box->document()->characterCount()) - 1;
  for (int i = 0; i < length; ++i) {
    QTextCursor at(box->document());
    at.setPosition(i);
    const QRect left = box->cursorRect(at);
    at.setPosition(i + 1);
    const QRect right = box->cursorRect(at);
    std::map<char, int> solid;
    int ink = 0;
    for (int y = left.top(); y <= left.bottom(); ++y) {
      for (int x = left.left(); x < right.left() && x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (distance(c, background) > 60) ++ink;
        for (const auto& [tag, colour] : kTagColours)
          if (distance(c, colour) < 30) ++solid[tag];
      }
    }
    char letter = ink == 0 ? ' ' : '?';
    int most = 0;
    for (const auto& [tag, count] : solid) {
      if (count > most) {
        most = count;
        letter = tag;
      }
    }
    out += letter;
  }
  return out;
}

struct TypingWindow : AppFixture {
  TestTypingApp& w;
  LessonScreen& lesson;
  QTextEdit* box;
  double t = 1000.0;

  // `look` chooses display options before the lesson screen is taken: a choice builds
  // the screen anew.
  explicit TypingWindow(const std::string& target,
                        const std::function<void(AppController&)>& look = {})
      : w(started(look)), lesson(*w.lesson_frame), box(lesson.input_box) {
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    StateSeam::state(w.app()).target_text = target;
    StateSeam::state(w.app()).visual_feedback_enabled =
        false;  // steady colours; pulses have their own test
    StateSeam::state(w.app()).result_cards_enabled = false;
    lesson.set_prompt_text(target);
    box->setFocus();
  }
  TestTypingApp& started(const std::function<void(AppController&)>& look) {
    TestTypingApp& app = start();
    if (look) look(app.app());
    QApplication::processEvents();
    return app;
  }
  AppState& state() { return StateSeam::state(w.app()); }
  void key(Qt::Key key, const QString& text) {
    clock.set(t);
    QTest::sendKeyEvent(QTest::Press, box, key, text, Qt::NoModifier);
    clock.set(t + 0.125);
    QTest::sendKeyEvent(QTest::Release, box, key, text, Qt::NoModifier);
    t += 0.25;
  }
  void type(const std::string& letters) {
    for (const char ch : letters)
      key(static_cast<Qt::Key>(QChar(ch).toUpper().unicode()), QString(QChar(ch)));
  }
  void backspace() { key(Qt::Key_Backspace, "\b"); }
};

TEST(TypingMarks, GlyphsAreDrawnOnlyInTheTagColours) {
  TypingWindow t("cats and");
  struct Step {
    const char* typed;
    int backspaces;
    const char* prompt;
    const char* input;
  };
  const Step steps[] = {
      {"ca", 0, "GGY- ---", "GG"},
      {"xy", 0, "GGYY ---", "GGRR"},  // two wrong letters
      {"t", 2, "GGGY ---", "GGG"},    // taken back, then the right one
  };
  for (const Step& step : steps) {
    for (int i = 0; i < step.backspaces; ++i) t.backspace();
    t.type(step.typed);
    EXPECT_EQ(drawn_marks(t.lesson.prompt_box), step.prompt) << "after " << step.typed;
    EXPECT_EQ(drawn_marks(t.box), step.input) << "after " << step.typed;
  }
}

// The shapes that back up the colours, measured on the drawn pixels. For one character
// of a box: the rows of solid `colour` below its letters' baseline (an underline), and
// how much of the column just inside its left edge is `colour` (a box's side).
struct ShapeReading {
  int underline_rows = 0;
  double left_edge = 0;
};

ShapeReading read_shape(QTextEdit* box, int position, const QColor& colour) {
  box->viewport()->repaint();
  const QImage image = box->viewport()->grab().toImage();
  QTextCursor at(box->document());
  at.setPosition(position);
  const QRect left = box->cursorRect(at);
  at.setPosition(position + 1);
  const QRect right = box->cursorRect(at);
  const int baseline = left.top() + QFontMetrics(box->font()).ascent();
  ShapeReading out;
  for (int y = baseline + 1; y <= left.bottom(); ++y) {
    bool row = false;
    for (int x = left.left(); x < right.left(); ++x)
      row = row || distance(image.pixelColor(x, y), colour) < 40;
    out.underline_rows += row ? 1 : 0;
  }
  int hits = 0;
  for (int y = left.top(); y <= left.bottom(); ++y)
    hits += distance(image.pixelColor(left.left() + 1, y), colour) < 40 ? 1 : 0;
  out.left_edge = static_cast<double>(hits) / left.height();
  return out;
}

// Share of a key's outermost ring of pixels that is black.
double black_ring(QWidget* key) {
  const QImage image = key->grab().toImage();
  int black = 0;
  int all = 0;
  for (int x = 0; x < image.width(); ++x) {
    for (const int y : {0, image.height() - 1}) {
      ++all;
      black += distance(image.pixelColor(x, y), QColor("black")) < 30 ? 1 : 0;
    }
  }
  return static_cast<double>(black) / all;
}

// Each lesson font keeps the marks readable: glyphs only in the tag colours, and with
// shapes a wavy line under wrong letters only, a box round the current letter only, and a
// ring round the next key; colour only draws none of them.
TEST(TypingMarks, ShapeCuesBackUpTheColoursInEveryLessonFont) {
  const QColor red("#FF5252");
  const QColor amber("#FFD54F");
  for (const char* font : {"Standard", "OpenDyslexic", "Large monospace"}) {
    for (const char* marks : {"colour and shape", "colour only"}) {
      SCOPED_TRACE(std::string(font) + ", " + marks);
      const bool shapes = std::string(marks) == "colour and shape";
      TypingWindow t("cats and", [&](AppController& app) {
        app.choose_lesson_font(font);
        app.choose_typing_marks(marks);
      });
      t.type("caxz");
      // The blank to type shows nothing in colour only; with shapes, its box.
      EXPECT_EQ(drawn_marks(t.lesson.prompt_box), shapes ? "GGYYY---" : "GGYY ---");
      EXPECT_EQ(drawn_marks(t.box), "GGRR");
      for (const int wrong : {2, 3})
        EXPECT_EQ(read_shape(t.box, wrong, red).underline_rows > 0, shapes) << wrong;
      for (const int right : {0, 1}) EXPECT_EQ(read_shape(t.box, right, red).underline_rows, 0);
      // The box stands round position 4, the blank still to type; the wrong positions
      // before it carry its colour but no box.
      EXPECT_EQ(read_shape(t.lesson.prompt_box, 4, amber).left_edge > 0.6, shapes);
      EXPECT_LT(read_shape(t.lesson.prompt_box, 2, amber).left_edge, 0.6);
      // Taken back: the wavy line goes with the letters, the box moves back.
      t.backspace();
      t.backspace();
      EXPECT_EQ(drawn_marks(t.box), "GG");
      EXPECT_EQ(read_shape(t.lesson.prompt_box, 2, amber).left_edge > 0.6, shapes);

      KeyCap* next = t.lesson.keyboard_frame->key("AD05");  // T, the next letter
      ASSERT_NE(next, nullptr);
      ASSERT_EQ(next->light(), KeyCap::Light::first);
      EXPECT_EQ(black_ring(next) > 0.9, shapes);
      EXPECT_LT(black_ring(t.lesson.keyboard_frame->key("AC01")), 0.1);  // A, not lit
    }
  }
}

// A Return pressed after the last sentence puts the new one on the box's second line.
TEST(TypingMarks, MarksFollowTheTypedTextPastALeadingLineBreak) {
  TypingWindow t("cats");
  t.key(Qt::Key_Return, "\r");
  t.type("cax");
  EXPECT_EQ(drawn_marks(t.box), " GGR");
}

TEST(TypingMarks, ANoBreakSpaceTypedForABlankIsAWrongKey) {
  TypingWindow t("a b");
  t.type("a");
  t.key(Qt::Key_nobreakspace, QString(QChar(0x00A0)));
  t.type("b");
  const auto records = load_json_lines(t.dir / "typing_sessions.json");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["final_typed_text"], "a\u00a0b");
  EXPECT_EQ(records[0]["completed_clean"], false);
  ASSERT_EQ(records[0]["error_events"].size(), 1u);
  const Json& error = records[0]["error_events"][0];
  EXPECT_EQ(error["error_type"], "wrong_key");
  EXPECT_EQ(error["started_at_index"], 1);
  EXPECT_EQ(error["expected_char"], " ");
  EXPECT_EQ(error["typed_char"], "\u00a0");
}

TEST(KeyboardFocus, EveryPanelButtonHandsTheKeyboardBackToTheInputBox) {
  AppFixture f;
  auto& w = f.start();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  GuidePanel* panel = w.lesson_frame->coach_panel;
  ASSERT_NE(w.feedback_hint_frame, nullptr);  // its "Got it!" is a panel button too
  QList<QPointer<QPushButton>> buttons;
  for (QPushButton* button : panel->findChildren<QPushButton*>())
    if (button != panel->coach_feedback_button) buttons.append(button);
  ASSERT_EQ(buttons.size(), 3);
  for (const QPointer<QPushButton>& button : buttons) {
    ASSERT_NE(button, nullptr);
    const std::string name = button->text().toStdString();
    button->setFocus(Qt::MouseFocusReason);  // where a real press leaves it
    testing::click(button);
    testing::settle();
    EXPECT_EQ(QApplication::focusWidget(), w.lesson_frame->input_box) << name;
  }
  // The feedback button opens its own screen, which takes the keyboard.
  panel->coach_feedback_button->setFocus(Qt::MouseFocusReason);
  testing::click(panel->coach_feedback_button);
  EXPECT_EQ(w.shown_frame(), w.start_frame);
}

TEST(KeyboardFocus, ReturnAndEscapeCloseTheResultCardAsContinueDoes) {
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    AppFixture f;
    auto& w = f.start();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto* host = w.findChild<ResultCardHost*>();
    StateSeam::state(w.app()).session_count = 1;
    w.app().result_cards.show_lesson_result_card(SessionStatistics{.wpm = 40.0}, "low", "No errors",
                                                 "", true, 0, {});
    QPointer<ResultCard> card = host->card();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->continue_button->isDefault());
    card->settings_button->setFocus();  // Return means Continue wherever the focus is
    QTest::keyClick(card->focusWidget() ? card->focusWidget() : card.data(), key);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(card, nullptr) << key;
    EXPECT_EQ(host->settings_popup(), nullptr) << key;
    EXPECT_TRUE(w.state().result_card_geometry.has_value()) << key;  // remembered as Continue
    EXPECT_EQ(QApplication::focusWidget(), w.lesson_frame->input_box) << key;
  }
}

TEST(ResultCardPlace, ARememberedGeometryIsFittedIntoTheScreen) {
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_GE(available.width(), 600);
  ASSERT_GE(available.height(), 600);
  struct Case {
    std::string geometry;
    QSize size;          // the card's own size; the frame around it comes on top
    QPoint near_corner;  // where the frame starts; (-1, -1): against the far edges
  };
  const Case cases[] = {
      {"3000x2000+0+0", QSize(3000, 2000), QPoint(0, 0)},
      {"30000x30000+0+0", QSize(30000, 30000), QPoint(0, 0)},
      {"560x560+10+20", QSize(560, 560), QPoint(10, 20)},  // fits: kept as remembered
      {"560x560+" + std::to_string(available.width() - 300) + "+100", QSize(560, 560),
       QPoint(-1, 100)},
  };
  for (const Case& c : cases) {
    AppFixture f;
    auto& w = f.start();
    StateSeam::state(w.app()).result_card_geometry = c.geometry;
    StateSeam::state(w.app()).session_count = 1;
    w.app().result_cards.show_lesson_result_card(SessionStatistics{.wpm = 40.0}, "low", "No errors",
                                                 "", true, 0, {});
    ResultCard* card = w.findChild<ResultCardHost*>()->card();
    ASSERT_NE(card, nullptr);
    const QRect frame = card->frameGeometry();
    const QSize decoration = frame.size() - card->size();
    EXPECT_EQ(card->size(), c.size.boundedTo(available.size() - decoration)) << c.geometry;
    EXPECT_TRUE(available.contains(frame)) << c.geometry;
    EXPECT_EQ(c.near_corner.x() < 0 ? frame.right() : frame.left(),
              c.near_corner.x() < 0 ? available.right() : c.near_corner.x())
        << c.geometry;
    EXPECT_EQ(frame.top(), c.near_corner.y()) << c.geometry;
  }
}

TEST(AppTeardown, ClosingWithACardOpenAndTimersPendingLeavesNothingBehind) {
  AppFixture f;
  auto& w = f.start();
  StateSeam::state(w.app()).visual_feedback_enabled = true;
  StateSeam::state(w.app()).sound_enabled = true;
  StateSeam::state(w.app()).target_text = "cat";
  w.lesson_frame->input_box->setFocus();
  QTest::keyClick(w.lesson_frame->input_box, 'c');  // a pulse and a tone pending
  StateSeam::state(w.app()).session_count = 1;
  w.app().result_cards.show_lesson_result_card(SessionStatistics{.wpm = 40.0}, "low", "No errors",
                                               "", true, 0, {});
  auto* host = w.findChild<ResultCardHost*>();
  host->open_result_card_settings(1, "460x560+0+0");
  QPointer<ResultCard> card = host->card();
  QPointer<QTextEdit> box = w.lesson_frame->input_box;
  ASSERT_NE(card, nullptr);

  f.window.reset();
  QTest::qWait(200);  // past every pulse and the speed timer's next tick
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(card, nullptr);
  EXPECT_EQ(box, nullptr);
}

TEST(ProfileSummary, SelectingOrCreatingAProfilePrintsItsSummary) {
  AppFixture f;
  auto& w = f.start();
  f.console.str("");
  w.app().create_profile_from_entry("Ana");
  w.app().select_profile("Guest");
  const std::string text = f.console.text();
  const auto first = text.find("\nCURRENT PROFILE SUMMARY:\n{\n    \"user\": \"Ana\"");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_NE(text.find("\nCURRENT PROFILE SUMMARY:\n{\n    \"user\": \"Guest\"", first),
            std::string::npos)
      << text;
}

// A wrapped guide-panel value gets the height of the lines it is drawn with and stays
// below its heading, whatever its text.
TEST(GuidePanelText, WrappedValuesShowEveryLineBelowTheirHeading) {
  AppFixture f;
  auto& w = f.start();
  GuidePanel* panel = w.lesson_frame->coach_panel;
  const std::pair<QLabel*, QLabel*> lines[] = {
      {panel->coach_focus_title, panel->coach_focus_value},
      {panel->coach_status_title, panel->coach_status_value},
      {panel->coach_pattern_title, panel->coach_pattern_value},
      {panel->coach_error_title, panel->coach_error_value}};
  const char* texts[] = {"Slow transition: th", "Watching: wh, th, ou",
                         "Mixed lesson with weak letters and common words",
                         "2 mistakes, 1 backspace, recovery pressure moderate",
                         "Typing rhythm WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"};
  for (const char* text : texts) {
    for (const auto& [title, value] : lines) value->setText(text);
    QApplication::processEvents();
    for (const auto& [title, value] : lines) {
      const QRect inside = value->contentsRect();
      QTextLayout layout(value->text(), value->font());
      QTextOption option;
      option.setWrapMode(QTextOption::WordWrap);
      layout.setTextOption(option);
      layout.beginLayout();
      int count = 0;
      for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(inside.width());
        ++count;
      }
      layout.endLayout();
      const int needed = count * QFontMetrics(value->font()).height();
      EXPECT_GE(inside.height(), needed) << text << " in " << value->objectName().toStdString();
      EXPECT_GE(value->geometry().top(), title->geometry().bottom()) << text;
    }
  }
}

}  // namespace
}  // namespace ks
