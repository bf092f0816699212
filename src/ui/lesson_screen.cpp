#include "ui/lesson_screen.hpp"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/style.hpp"
#include "ui/tooltips.hpp"

namespace ks {
namespace {

// A two-line, fifty-column text box in Arial 16.
QTextEdit* text_box(const QString& bg, const QString& border) {
  auto* box = new QTextEdit;
  box->setFont(ui_font(16));
  box->setAcceptRichText(false);
  box->setLineWrapMode(QTextEdit::WidgetWidth);
  box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->document()->setDocumentMargin(2);
  box->setStyleSheet(
      QString("QTextEdit { color: white; background-color: %1; border: %2; }").arg(bg, border));
  const QFontMetrics metrics(box->font());
  const int frame = 2 * box->frameWidth() + 2 * 2 + 2;
  box->setFixedSize(columns_width(box->font(), 50) + frame, 2 * metrics.lineSpacing() + frame);
  return box;
}

}  // namespace

LessonScreen::LessonScreen(const AppState& state, Tooltips& tooltips, QWidget* parent)
    : QFrame(parent) {
  setObjectName("lesson_frame");
  set_background(this, "#1e1e1e");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  title_label = make_label({.text = "KeyStave", .size = 20, .style = FontStyle::bold});
  add_spaced(layout, title_label, {10, 10});
  lesson_user_badge =
      make_label({.text = QString::fromStdString("Current User: " + state.current_user),
                  .size = 10,
                  .style = FontStyle::italic,
                  .fg = "#87CEEB"});
  add_spaced(layout, lesson_user_badge, {0, 6});
  tooltips.add_tooltip(lesson_user_badge, "Shows which user profile is currently active.");

  lesson_body_frame = new QFrame;
  auto* body = new QHBoxLayout(lesson_body_frame);
  body->setContentsMargins(20, 10, 20, 10);
  body->setSpacing(18);
  main_lesson_area = new QFrame;
  coach_panel = new GuidePanel(state.sound_enabled, state.result_cards_enabled, tooltips);
  body->addWidget(main_lesson_area, 1);
  body->addWidget(coach_panel, 0);
  layout->addWidget(lesson_body_frame, 1);
  build_main_area(state);
}

void LessonScreen::build_main_area(const AppState& state) {
  auto* area = new QVBoxLayout(main_lesson_area);
  area->setContentsMargins(0, 0, 0, 0);
  area->setSpacing(0);

  prompt_box = text_box("#1e1e1e", "none");
  prompt_box->setPlainText(QString::fromStdString(state.target_text));
  prompt_box->setReadOnly(true);
  prompt_box->setFocusPolicy(Qt::NoFocus);
  prompt_box->setTextInteractionFlags(Qt::NoTextInteraction);
  add_spaced(area, prompt_box, {10, 10});

  input_box = text_box("#2b2b2b", "1px solid #3f3f3f");
  add_spaced(area, input_box, {10, 10});

  keyboard_frame = new QFrame;
  key_labels = build_keyboard(keyboard_frame);
  add_spaced(area, keyboard_frame, {10, 10});

  status_label = make_label({.text = "Start typing...", .size = 12, .fg = "#4CAF50"});
  add_spaced(area, status_label, {10, 10});
  detail_label = make_label({.text = "", .size = 10, .fg = "#aaaaaa"});
  add_spaced(area, detail_label, {5, 5});
  lesson_type_label = make_label({.text = "Lesson Type: General Practice",
                                  .size = 10,
                                  .style = FontStyle::italic,
                                  .fg = "#87CEEB"});
  add_spaced(area, lesson_type_label, {2, 2});
  back_to_start_button = make_button({.text = "Back to Start", .style = FontStyle::normal});
  add_spaced(area, back_to_start_button, {8, 8});
  area->addStretch(1);
  name_widgets();
}

void LessonScreen::name_widgets() {
  const std::pair<QWidget*, const char*> names[] = {
      {title_label, "title_label"},
      {lesson_user_badge, "lesson_user_badge"},
      {lesson_body_frame, "lesson_body_frame"},
      {main_lesson_area, "main_lesson_area"},
      {prompt_box, "prompt_box"},
      {input_box, "input_box"},
      {keyboard_frame, "keyboard_frame"},
      {status_label, "status_label"},
      {detail_label, "detail_label"},
      {lesson_type_label, "lesson_type_label"},
      {back_to_start_button, "back_to_start_button"},
  };
  for (const auto& [widget, name] : names) widget->setObjectName(name);
}

std::string LessonScreen::input_text() const { return input_box->toPlainText().toStdString(); }

void LessonScreen::clear_input() { input_box->clear(); }

void LessonScreen::set_prompt_text(const std::string& text) {
  prompt_box->setPlainText(QString::fromStdString(text));
}

void LessonScreen::set_status(const std::string& text, const std::string& colour) {
  status_label->setText(QString::fromStdString(text));
  set_label_colours(status_label, QString::fromStdString(colour), "#1e1e1e");
}

void LessonScreen::set_detail_text(const std::string& text) {
  detail_label->setText(QString::fromStdString(text));
}

void LessonScreen::set_lesson_type_text(const std::string& text) {
  lesson_type_label->setText(QString::fromStdString(text));
}

std::string LessonScreen::lesson_type_text() const {
  return lesson_type_label->text().toStdString();
}

void LessonScreen::set_coach_line(CoachLine line, const std::string& text) {
  QLabel* const labels[] = {coach_panel->coach_focus_value, coach_panel->coach_status_value,
                            coach_panel->coach_wpm_value, coach_panel->coach_pattern_value,
                            coach_panel->coach_error_value};
  labels[static_cast<int>(line)]->setText(QString::fromStdString(text));
}

void LessonScreen::set_wpm_title(const std::string& text) {
  coach_panel->coach_wpm_title->setText(QString::fromStdString(text));
}

void LessonScreen::set_sound_button_text(const std::string& text) {
  coach_panel->coach_sound_button->setText(QString::fromStdString(text));
}

void LessonScreen::set_cards_button_text(const std::string& text) {
  coach_panel->coach_result_card_button->setText(QString::fromStdString(text));
}

void LessonScreen::set_user_badge_text(const std::string& text) {
  lesson_user_badge->setText(QString::fromStdString(text));
}

}  // namespace ks
