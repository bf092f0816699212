// The look chosen in Options: High contrast measured on every screen's texts, the lesson
// screen rebuilt for a new look without losing the lesson, and what a screen reader hears.
#include "ui/display_look.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <functional>
#include <iomanip>
#include <iostream>
#include <memory>

#include "app_fixture.hpp"
#include "records/settings.hpp"
#include "testing/state_seam.hpp"
#include "ui/result_card_host.hpp"
#include "ui/style.hpp"
#include "widget_find.hpp"

namespace ks {
namespace {

using testing::AppFixture;
using testing::settle;

// Strikes each character ('\b' for BackSpace) a fifth of a second apart from `at`.
void type_keys(QWidget* box, FakeClock& clock, const std::string& keys, double at) {
  for (const char ch : keys) {
    if (ch == '\b') {
      testing::strike(box, clock, Qt::Key_Backspace, at, 0.05);
    } else {
      testing::strike(box, clock, ch, at, 0.05);
    }
    at += 0.2;
  }
}

// A colour named in a widget's own style sheet: the first `color:` or
// `background-color:` of its first rule.
std::optional<QColor> sheet_colour(const QWidget* w, const char* property) {
  const QRegularExpression rule(QString(R"((?<![-\w])%1:\s*([^;}\s]+))").arg(property));
  const auto match = rule.match(w->styleSheet());
  if (!match.hasMatch()) return std::nullopt;
  const QColor colour(match.captured(1));
  return colour.isValid() ? std::optional(colour) : std::nullopt;
}

// The text colour and the colour behind it, from the style data: the widget's own style
// sheet first, then its palette, then the nearest ancestor that paints a background.
std::pair<QColor, QColor> text_and_background(QWidget* w) {
  w->ensurePolished();
  const QColor fg = sheet_colour(w, "color").value_or(w->palette().color(w->foregroundRole()));
  for (QWidget* at = w; at; at = at->parentWidget()) {
    if (const auto bg = sheet_colour(at, "background-color")) return {fg, *bg};
    if (const auto bg = sheet_colour(at, "background")) return {fg, *bg};
    if (at->autoFillBackground()) return {fg, at->palette().color(at->backgroundRole())};
    // A popup window paints its own background, from its palette.
    if (at->isWindow() && at->parentWidget())
      return {fg, at->palette().color(at->backgroundRole())};
  }
  return {fg, QColor("#1e1e1e")};
}

struct Lowest {
  double ratio = 21.0;
  std::string text;
};

// The lowest contrast among the shown labels and buttons in `root`, itself included.
Lowest lowest_contrast(QWidget* root) {
  Lowest lowest;
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  widgets.prepend(root);
  for (QWidget* w : widgets) {
    if (!w->isVisible()) continue;
    QString text;
    if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
    if (text.trimmed().isEmpty() || !w->isEnabled()) continue;
    const auto [fg, bg] = text_and_background(w);
    const double ratio = contrast_ratio(fg, bg);
    if (ratio < lowest.ratio)
      lowest = {ratio, text.left(40).toStdString() + " (" + fg.name().toStdString() + " on " +
                           bg.name().toStdString() + ")"};
  }
  return lowest;
}

// The controls under `root` that take the keyboard's focus but show no ring of their own
// for it: no `:focus` rule in their style sheet or an ancestor's.
std::vector<std::string> controls_without_focus_ring(QWidget* root) {
  std::vector<std::string> missing;
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  widgets.prepend(root);
  for (QWidget* w : widgets) {
    if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) continue;
    if (qobject_cast<QAbstractScrollArea*>(w) && !qobject_cast<QTextEdit*>(w) &&
        !qobject_cast<QPlainTextEdit*>(w))
      continue;  // a scrolling page is no Tab stop of its own
    bool ringed = false;
    for (QWidget* at = w; at && !ringed; at = at->parentWidget())
      ringed = at->styleSheet().contains(":focus");
    if (!ringed)
      missing.push_back(w->metaObject()->className() + std::string(" '") +
                        w->accessibleName().left(40).toStdString() + "'");
  }
  return missing;
}

// A wrapped label keeps its last measurements: each must be taken anew once the text,
// the font or the alignment it was measured with has changed.
TEST(DisplayLook, WrappedLabelMeasuresAnewWhatChanged) {
  std::unique_ptr<QLabel> label(make_label({.text = "Short", .size = 12, .wrap = 200}));
  const int one_line = label->heightForWidth(200);
  const QSize short_hint = label->sizeHint();
  label->setText("A sentence long enough to need three or four lines at two hundred pixels.");
  const int long_text = label->heightForWidth(200);
  EXPECT_GT(long_text, 2 * one_line);
  EXPECT_GT(label->sizeHint().width(), short_hint.width());
  EXPECT_GT(label->heightForWidth(100), long_text);  // narrower: more lines
  label->setText("Short");
  EXPECT_EQ(label->heightForWidth(200), one_line);
  EXPECT_EQ(label->sizeHint(), short_hint);
  QFont larger = label->font();
  larger.setPointSizeF(larger.pointSizeF() * 2);
  label->setFont(larger);
  EXPECT_GT(label->heightForWidth(200), one_line);
  EXPECT_GT(label->sizeHint().width(), short_hint.width());
}

TEST(DisplayLook, ContrastRatioFollowsWcag) {
  EXPECT_NEAR(contrast_ratio(QColor("black"), QColor("white")), 21.0, 1e-9);
  EXPECT_NEAR(contrast_ratio(QColor("#777777"), QColor("white")), 4.48, 0.01);
  EXPECT_NEAR(contrast_ratio(QColor("white"), QColor("#4CAF50")), 2.78, 0.01);
}

// Types the shown sentence into the lesson, as a typist would, so the day has a lesson.
void type_target_sentence(TypingApp& w, FakeClock& clock) {
  w.show_lesson_screen();
  w.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
  QTextEdit* box = w.lesson_frame->input_box;
  box->setFocus();
  double t = clock.peek();
  for (const char ch : w.state().target_text) {
    testing::strike(box, clock, ch, t, 0.09);
    t += 0.25;
  }
  clock.set(t + 1.0);
  settle();
}

// The popups over the window, each measured on its own window: the day's summary hint, the
// result card and its settings, a message box and a help note.
void measure_popups(testing::TestTypingApp& w, FakeClock& clock,
                    const std::function<void(const char*, QWidget*)>& measure) {
  type_target_sentence(w, clock);
  w.show_start_screen();
  w.show_today_summary_hint_if_needed();
  settle();
  ASSERT_TRUE(w.today_summary_hint);
  measure("Summary popup", w.today_summary_hint);
  w.today_summary_hint->close();
  settle();

  auto* host = w.findChild<ResultCardHost*>();
  ASSERT_NE(host, nullptr);
  w.show_lesson_screen();
  w.app().result_cards.show_lesson_result_card(SessionStatistics{.wpm = 42.25}, "low", "No errors",
                                               "Smooth rhythm.", true, 0, {"th", "he"});
  settle();
  ASSERT_NE(host->card(), nullptr);
  measure("Result card", host->card());
  testing::click(host->card()->settings_button);
  settle();
  ASSERT_NE(host->settings_popup(), nullptr);
  measure("Card settings", host->settings_popup());
  host->destroy_result_card();
  settle();

  // The window's own message box (the fixture's window answers them without one).
  bool measured = false;
  QTimer::singleShot(0, &w, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    measure("Message box", box);
    measured = true;
    box->accept();
  });
  w.TypingApp::show_info("Feedback Saved", "Your feedback was saved.");
  EXPECT_TRUE(measured);

  w.show_start_screen();
  settle();
  QPushButton* progress = testing::button(w.shown_frame(), "Progress");
  ASSERT_NE(progress, nullptr);
  w.tooltips.show_tooltip(progress, "See your speed over time.");
  settle();
  ASSERT_NE(w.tooltips.tooltip_window(), nullptr);
  measure("Help note", w.tooltips.tooltip_window());
  w.tooltips.hide_tooltip();
}

// Every screen and popup in both themes: in High contrast every text reaches 7:1 against
// what is behind it. The lowest ratio per screen is printed as a table for the record.
TEST(DisplayLook, HighContrastGivesEveryTextSevenToOne) {
  const std::pair<const char*, std::function<void(TypingApp&)>> screens[] = {
      {"Lesson", [](TypingApp& w) { w.show_lesson_screen(); }},
      {"Start", [](TypingApp& w) { w.show_start_screen(); }},
      {"Options", [](TypingApp& w) { w.show_options_screen(); }},
      {"Progress", [](TypingApp& w) { w.show_progress_screen(); }},
      {"Plan", [](TypingApp& w) { w.show_gapp_plan_screen(); }},
      {"Today", [](TypingApp& w) { w.show_today_learning_summary_screen(); }},
      {"My Data", [](TypingApp& w) { w.show_my_data_screen(); }},
      {"Profiles", [](TypingApp& w) { w.show_user_profile_screen(); }},
      {"Profile details", [](TypingApp& w) { w.show_profile_details_screen(); }},
      {"Create profile", [](TypingApp& w) { w.show_create_profile_screen(); }},
      {"Data transparency", [](TypingApp& w) { w.show_data_transparency_screen(); }},
      {"Submit Test Data", [](TypingApp& w) { w.show_submit_test_data_screen(); }},
  };
  std::map<std::string, std::pair<double, double>> table;
  for (const char* theme : {"Standard", "High contrast"}) {
    AppFixture f;
    f.dir.write(SETTINGS_FILE,
                std::string(R"({"beta_intro_seen": true, "ui_theme": ")") + theme + "\"}");
    auto& w = f.start_at_first_screen();
    for (const auto& [name, show] : screens) {
      show(w);
      settle();
      const Lowest lowest = lowest_contrast(w.shown_frame());
      auto& row = table[name];
      (std::string(theme) == "Standard" ? row.first : row.second) = lowest.ratio;
      if (std::string(theme) == "High contrast") {
        EXPECT_GE(lowest.ratio, kHighContrastRatio) << name << ": " << lowest.text;
        EXPECT_EQ(controls_without_focus_ring(w.shown_frame()), std::vector<std::string>{}) << name;
      }
    }
    measure_popups(w, f.clock, [&](const char* name, QWidget* popup) {
      const Lowest lowest = lowest_contrast(popup);
      auto& row = table[name];
      (std::string(theme) == "Standard" ? row.first : row.second) = lowest.ratio;
      if (std::string(theme) == "High contrast") {
        EXPECT_GE(lowest.ratio, kHighContrastRatio) << name << ": " << lowest.text;
        EXPECT_EQ(controls_without_focus_ring(popup), std::vector<std::string>{}) << name;
      }
    });
    // The beta intro shows only at a first start.
    AppFixture first;
    first.dir.write(SETTINGS_FILE, std::string(R"({"ui_theme": ")") + theme + "\"}");
    auto& intro = first.start_at_first_screen();
    settle();
    const Lowest lowest = lowest_contrast(intro.shown_frame());
    auto& row = table["Beta intro"];
    (std::string(theme) == "Standard" ? row.first : row.second) = lowest.ratio;
    if (std::string(theme) == "High contrast") {
      EXPECT_GE(lowest.ratio, kHighContrastRatio) << "Beta intro: " << lowest.text;
    }
  }
  std::cout << "Lowest text contrast per screen (Standard -> High contrast):\n";
  for (const auto& [name, row] : table)
    std::cout << "  " << std::left << std::setw(18) << name << std::fixed << std::setprecision(2)
              << row.first << " -> " << row.second << "\n";
}

// A new look mid-sentence: the lesson screen is built anew, in the new font, and shows
// what the old one did; the typist carries on typing into it.
TEST(DisplayLook, ANewLookKeepsTheLessonAsItWas) {
  AppFixture f;
  auto& w = f.start();
  StateSeam::state(w.app()).target_text = "cats and";
  w.lesson_frame->set_prompt_text("cats and");
  type_keys(w.lesson_frame->input_box, f.clock, "cax", 1000.0);
  StateSeam::update_coach_panel(w.app(), {.focus = "Home row"});
  const std::string status = w.lesson_frame->status_label->text().toStdString();
  QPointer<LessonScreen> old = w.lesson_frame;

  w.app().choose_lesson_font("Large monospace");
  settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(old, nullptr);
  LessonScreen& lesson = *w.lesson_frame;
  EXPECT_EQ(w.shown_frame(), &lesson);
  EXPECT_EQ(lesson.font().family(), w.font().family());
  EXPECT_TRUE(lesson.prompt_box->font().fixedPitch() ||
              QFontInfo(lesson.prompt_box->font()).fixedPitch());
  EXPECT_EQ(lesson.input_box->toPlainText(), "cax");
  EXPECT_EQ(lesson.prompt_box->toPlainText(), "cats and");
  EXPECT_EQ(lesson.status_label->text().toStdString(), status);
  EXPECT_EQ(lesson.coach_panel->coach_focus_value->text(), "Home row");
  EXPECT_EQ(lesson.keyboard_frame->lit_keys(), std::vector<std::string>{"AC02:1"});  // S
  EXPECT_EQ(QApplication::focusWidget(), lesson.input_box);

  // Typing goes on in the new box and completes the sentence.
  type_keys(lesson.input_box, f.clock, "\bts and", 1010.0);
  EXPECT_EQ(f.dir.read("typing_sessions.json").empty(), false);
}

// What a screen reader is told while a sentence is typed with one mistake: the input
// box's description and the live label carry each remark.
TEST(DisplayLook, SpokenFeedbackReachesTheAccessibilityLayer) {
  AppFixture f;
  auto& w = f.start();
  w.app().choose_spoken_feedback("every word");
  StateSeam::state(w.app()).target_text = "to be";
  w.lesson_frame->set_prompt_text("to be");
  QTextEdit* box = w.lesson_frame->input_box;
  auto* live = w.lesson_frame->findChild<QLabel*>("announcement_label");
  ASSERT_NE(live, nullptr);
  type_keys(box, f.clock, "tv", 1000.0);
  EXPECT_EQ(box->accessibleDescription(), "Mistake at 'v', expected 'o'");
  EXPECT_EQ(live->accessibleName(), "Mistake at 'v', expected 'o'");
  type_keys(box, f.clock, "\bo ", 1001.0);
  EXPECT_EQ(live->accessibleName(), "to");
  type_keys(box, f.clock, "be", 1002.0);
  EXPECT_TRUE(live->accessibleName().startsWith("Sentence complete, "))
      << live->accessibleName().toStdString();
  // The prompt reads as the sentence, the box as what was typed.
  EXPECT_EQ(w.lesson_frame->prompt_box->accessibleDescription(), "The sentence to type.");
}

}  // namespace
}  // namespace ks
