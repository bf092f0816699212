// Every screen a typist can reach, in the compact (1000 x 600) and the standard
// (1200 x 750) window: what must be read or pressed is shown whole, Back is in reach
// without scrolling, and nothing is cut at the window's edge.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <functional>
#include <map>

#include "app_fixture.hpp"
#include "records/settings.hpp"
#include "records/settings_options.hpp"
#include "testing/session_records.hpp"
#include "ui/window_geometry.hpp"

namespace ks {
namespace {

using testing::AppFixture;
using testing::settle;

struct WindowSize {
  const char* choice;
  QSize size;
};
const WindowSize kSizes[] = {{"Compact - 1000 x 600", {1000, 600}},
                             {"Standard - 1200 x 750", {1200, 750}}};

// The part of `widget` that shows through its ancestors, in its own coordinates.
QRect shown_part(QWidget* widget) { return widget->visibleRegion().boundingRect(); }

// A real window of that size with a day of practice (corrections included) behind it.
struct SizedApp {
  AppFixture f;
  explicit SizedApp(const WindowSize& size, const std::string& more_settings = "") {
    SeededRandom r(11);
    std::string sessions;
    for (int i = 0; i < 6; ++i)
      sessions +=
          testing::realistic_session_record(r, "Guest", f.clock.now() - 600.0 + i * 60.0).line() +
          "\n";
    f.dir.write("typing_sessions.json", sessions);
    f.dir.write(SETTINGS_FILE,
                std::string(R"({"beta_intro_seen": true, "selected_window_size": ")") +
                    size.choice + "\"" + more_settings + "}");
    f.start_at_first_screen();
    settle();
  }
  testing::TestTypingApp& w() { return *f.window; }
};

TEST(ScreenFit, BackIsInReachWithoutScrollingOnEveryScreen) {
  const std::pair<const char*, std::function<void(TypingApp&)>> screens[] = {
      {"Choose User Profile", [](TypingApp& w) { w.show_user_profile_screen(); }},
      {"Your KeyStave Plan", [](TypingApp& w) { w.show_gapp_plan_screen(); }},
      {"What KeyStave Learned Today", [](TypingApp& w) { w.show_today_learning_summary_screen(); }},
      {"Details", [](TypingApp& w) { w.show_today_learning_summary_details_screen(); }},
      {"Progress", [](TypingApp& w) { w.show_progress_screen(); }},
      {"My Data", [](TypingApp& w) { w.show_my_data_screen(); }},
      {"Options", [](TypingApp& w) { w.show_options_screen(); }},
      {"Profile details", [](TypingApp& w) { w.show_profile_details_screen(); }},
      {"Create profile", [](TypingApp& w) { w.show_create_profile_screen(); }},
      {"Data transparency", [](TypingApp& w) { w.show_data_transparency_screen(); }},
  };
  for (const WindowSize& size : kSizes) {
    SizedApp app(size);
    ASSERT_EQ(app.w().size(), size.size);
    for (const auto& [name, show] : screens) {
      SCOPED_TRACE(std::string(name) + " at " + size.choice);
      show(app.w());
      settle();
      QPushButton* back = testing::button(app.w().start_frame, "Back");
      if (!back) back = testing::button(app.w().start_frame, "Back to Summary");
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(shown_part(back), back->rect());
      const QRect in_window(back->mapTo(&app.w(), QPoint(0, 0)), back->size());
      EXPECT_TRUE(app.w().rect().contains(in_window));
      // Nothing is wider than the window: no page scrolls sideways.
      for (QScrollArea* page : app.w().start_frame->findChildren<QScrollArea*>())
        EXPECT_EQ(page->horizontalScrollBar()->maximum(), 0);
    }
  }
}

// Wrapped labels are as tall as their lines, so no line is cut in half.
TEST(ScreenFit, TodaySummaryLinesAreWhole) {
  for (const WindowSize& size : kSizes) {
    SCOPED_TRACE(size.choice);
    SizedApp app(size);
    app.w().show_today_learning_summary_screen();
    settle();
    int wrapped = 0;
    for (QLabel* l : app.w().start_frame->findChildren<QLabel*>()) {
      if (!l->isVisible() || l->text().isEmpty() || !l->hasHeightForWidth()) continue;
      ++wrapped;
      EXPECT_GE(l->height(), l->heightForWidth(l->width())) << l->text().toStdString();
    }
    EXPECT_GT(wrapped, 4);
  }
}

// The laid-out lines of a label, as QLabel breaks them at its width.
QStringList drawn_lines(QLabel* label) {
  QString text = label->text();
  text.replace('\n', QChar::LineSeparator);
  QTextLayout layout(text, label->font());
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QStringList lines;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(label->contentsRect().width());
    lines.append(text.mid(line.textStart(), line.textLength()));
  }
  layout.endLayout();
  return lines;
}

TEST(ScreenFit, StartScreenFitsTheCompactWindowInEqualColumns) {
  for (const WindowSize& size : kSizes) {
    SCOPED_TRACE(size.choice);
    SizedApp app(size);
    auto* page = app.w().start_frame->findChild<QScrollArea*>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->verticalScrollBar()->maximum(), 0);
    // The two panels, each in its cell of the row.
    QLabel* actions = testing::label(app.w().start_frame, "Main Actions");
    QLabel* name = testing::label(app.w().start_frame, "KeyStave");
    ASSERT_TRUE(actions && name);
    QWidget* left = actions->parentWidget()->parentWidget();
    QWidget* right = name->parentWidget()->parentWidget();
    EXPECT_NEAR(left->width(), right->width(), 1);

    QLabel* progress = nullptr;
    for (QLabel* l : app.w().start_frame->findChildren<QLabel*>())
      if (l->text().startsWith("Testing")) progress = l;
    ASSERT_NE(progress, nullptr);
    const QString nbsp(QChar(0x00A0));
    for (const QRegularExpression& phrase :
         {QRegularExpression(R"(\d+\.\d / 10 minutes)"),
          QRegularExpression(R"(\(\d+\.\d more minutes needed\))"),
          QRegularExpression("Not uploaded yet")}) {
      bool whole = false;
      for (const QString& line : drawn_lines(progress))
        whole = whole || QString(line).replace(nbsp, " ").contains(phrase);
      EXPECT_TRUE(whole) << phrase.pattern().toStdString();
    }
  }
}

TEST(ScreenFit, GuidePanelShowsEveryLineWhileTheFeedbackHintShows) {
  for (const WindowSize& size : kSizes) {
    SCOPED_TRACE(size.choice);
    AppFixture f;
    f.dir.write(SETTINGS_FILE,
                std::string(R"({"beta_intro_seen": true, "selected_window_size": ")") +
                    size.choice + "\"}");
    auto& w = f.start_at_first_screen();
    w.show_lesson_screen();
    settle();
    ASSERT_NE(w.feedback_hint_frame, nullptr);
    GuidePanel* panel = w.lesson_frame->coach_panel;
    // A three-line Accuracy & Recovery value, as after a rough sentence.
    panel->coach_error_value->setText(
        "3 mistakes, 5 corrections.\nRecovery pressure: high.\nSlow down a little.");
    settle();
    for (QLabel* l :
         {panel->coach_title_label, panel->coach_focus_title, panel->coach_focus_value,
          panel->coach_status_title, panel->coach_status_value, panel->coach_wpm_title,
          panel->coach_wpm_value, panel->coach_pattern_title, panel->coach_pattern_value,
          panel->coach_error_title, panel->coach_error_value}) {
      EXPECT_EQ(shown_part(l), l->rect()) << l->text().toStdString();
    }
    for (QWidget* part : w.feedback_hint_frame->findChildren<QWidget*>())
      EXPECT_EQ(shown_part(part), part->rect()) << part->accessibleName().toStdString();
  }
}

// Extra large text in the compact window: the panel stands below the lesson, as tall as
// its lines with the hint, so the page scrolls and the panel never hides its title.
TEST(ScreenFit, GuidePanelBelowTheLessonIsWholeWhileTheFeedbackHintShows) {
  SizedApp app(kSizes[0], R"(, "ui_scale_label": "Extra Large Text")");
  app.w().resize(kSizes[0].size);
  app.w().show_lesson_screen();
  settle();
  ASSERT_NE(app.w().feedback_hint_frame, nullptr);
  GuidePanel* panel = app.w().lesson_frame->coach_panel;
  EXPECT_GT(panel->y(), app.w().lesson_frame->main_lesson_area->y());
  const QScrollBar* inner = panel->findChild<QScrollArea*>("coach_scroll")->verticalScrollBar();
  EXPECT_EQ(inner->maximum(), 0);
  EXPECT_EQ(panel->coach_title_label->mapTo(panel, QPoint(0, 0)).y() >= 0, true);
  for (QLabel* l : {panel->coach_title_label, panel->coach_focus_value, panel->coach_error_value})
    EXPECT_GE(l->height(), l->heightForWidth(l->width())) << l->text().toStdString();
}

const char* const kScales[] = {"Standard", "Large Text", "Extra Large Text"};

// Where a layout gave a widget less room than it needs, its text is cut: each shown
// widget lies inside its parent, each label is as wide as its shortest lines and as tall
// as its lines at its width. A page that scrolls holds its content whole.
void expect_nothing_clipped(QWidget* root) {
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (!w->isVisible() || !w->parentWidget() || w->objectName() == "announcement_label") continue;
    if (qobject_cast<QScrollBar*>(w)) continue;
    // A page's content may be larger than its viewport: that part scrolls into view.
    auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget()->parentWidget());
    if (area && area->viewport() == w->parentWidget()) continue;
    const QString name = w->accessibleName().left(40);
    EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry()))
        << name.toStdString() << " " << w->metaObject()->className();
    auto* l = qobject_cast<QLabel*>(w);
    if (!l || l->text().isEmpty()) continue;
    EXPECT_GE(l->width(), l->minimumSizeHint().width()) << name.toStdString();
    const int needed =
        l->hasHeightForWidth() ? l->heightForWidth(l->width()) : l->minimumSizeHint().height();
    EXPECT_GE(l->height(), needed) << name.toStdString();
  }
}

// At every UI scale in both windows: no page scrolls sideways, Back stays in reach (the
// bottom bar is pinned while the page scrolls), and nothing is cut.
TEST(ScreenFit, EveryScaleFitsBothWindowsWithoutClipping) {
  const std::pair<const char*, std::function<void(TypingApp&)>> screens[] = {
      {"Start", [](TypingApp& w) { w.show_start_screen(); }},
      {"Options", [](TypingApp& w) { w.show_options_screen(); }},
      {"Progress", [](TypingApp& w) { w.show_progress_screen(); }},
      {"Your KeyStave Plan", [](TypingApp& w) { w.show_gapp_plan_screen(); }},
      {"What KeyStave Learned Today", [](TypingApp& w) { w.show_today_learning_summary_screen(); }},
      {"My Data", [](TypingApp& w) { w.show_my_data_screen(); }},
      {"Choose User Profile", [](TypingApp& w) { w.show_user_profile_screen(); }},
  };
  for (const char* scale : kScales) {
    for (const WindowSize& size : kSizes) {
      SizedApp app(size, std::string(R"(, "ui_scale_label": ")") + scale + "\"");
      // The window grows with the scale as far as the screen has room, frame included.
      const QSize grown = size.size * ui_scale_factor(scale);
      EXPECT_EQ(app.w().size(), fitted_size(grown, app.w().screen()->availableGeometry().size(),
                                            frame_decoration(&app.w())));
      // On a screen with no room to spare the window stays at the chosen size: measured
      // there, the tightest case.
      app.w().resize(size.size);
      settle();
      for (const auto& [name, show] : screens) {
        SCOPED_TRACE(std::string(name) + " at " + size.choice + ", " + scale);
        show(app.w());
        settle();
        for (QScrollArea* page : app.w().start_frame->findChildren<QScrollArea*>())
          EXPECT_EQ(page->horizontalScrollBar()->maximum(), 0);
        expect_nothing_clipped(app.w().start_frame);
        if (std::string(name) == "Start") continue;  // its actions are the panel's buttons
        QPushButton* back = testing::button(app.w().start_frame, "Back");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(shown_part(back), back->rect());
      }
      SCOPED_TRACE(std::string("Lesson at ") + size.choice + ", " + scale);
      app.w().show_lesson_screen();
      settle();
      expect_nothing_clipped(app.w().lesson_frame);
      // The typist's line of sight: the sentence and the box are shown whole.
      for (QWidget* box : {static_cast<QWidget*>(app.w().lesson_frame->prompt_box),
                           static_cast<QWidget*>(app.w().lesson_frame->input_box)})
        EXPECT_EQ(shown_part(box), box->rect());
    }
  }
}

// The scale reaches fonts, fixed sizes and the keyboard's keys alike, so proportions
// hold: everything at Extra Large Text is half as large again.
TEST(ScreenFit, ScaleGrowsFontsKeysAndPanelsTogether) {
  std::map<std::string, std::vector<double>> measures;
  for (const char* scale : {"Standard", "Extra Large Text"}) {
    SizedApp app(kSizes[1], std::string(R"(, "ui_scale_label": ")") + scale + "\"");
    LessonScreen* lesson = app.w().lesson_frame;
    measures["title font"].push_back(lesson->title_label->font().pointSizeF());
    measures["prompt font"].push_back(lesson->prompt_box->font().pointSizeF());
    measures["key width"].push_back(lesson->keyboard_frame->key("AC01")->width());
    measures["guide panel width"].push_back(lesson->coach_panel->width());
  }
  for (const auto& [what, values] : measures) EXPECT_NEAR(values[1] / values[0], 1.5, 0.08) << what;
}

}  // namespace
}  // namespace ks
