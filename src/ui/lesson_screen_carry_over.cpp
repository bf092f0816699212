// A lesson screen built anew for a new look (scale, theme, marks, font) takes over what
// the old one showed, so the typist finds the lesson as they left it.
#include <QTextCursor>

#include "ui/lesson_screen.hpp"
#include "ui/style.hpp"

namespace ks {
namespace {

// The box's text as typed, line breaks included (a no-break space stays one).
QString raw_text(const QTextEdit* box) {
  QString text = box->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QChar::LineFeed);
  return text;
}

void copy_text(QLabel* to, const QLabel* from) {
  set_shown_text(to, from->text(), from->accessibleName());
}

}  // namespace

void LessonScreen::carry_over(const LessonScreen& from) {
  copy_text(lesson_user_badge, from.lesson_user_badge);
  copy_text(detail_label, from.detail_label);
  copy_text(lesson_type_label, from.lesson_type_label);
  set_status(from.status_label->text().toStdString(), from.status_colour_.toStdString());

  const GuidePanel& old = *from.coach_panel;
  const std::pair<QLabel*, const QLabel*> lines[] = {
      {coach_panel->coach_focus_value, old.coach_focus_value},
      {coach_panel->coach_status_value, old.coach_status_value},
      {coach_panel->coach_wpm_title, old.coach_wpm_title},
      {coach_panel->coach_wpm_value, old.coach_wpm_value},
      {coach_panel->coach_pattern_value, old.coach_pattern_value},
      {coach_panel->coach_error_value, old.coach_error_value},
  };
  for (const auto& [to, was] : lines) copy_text(to, was);
  set_key_hint(old.coach_key_hint->isVisibleTo(from.coach_panel)
                   ? old.coach_key_hint->text().toStdString()
                   : "");
  coach_panel->coach_sound_button->setText(old.coach_sound_button->text());
  coach_panel->coach_result_card_button->setText(old.coach_result_card_button->text());

  replace_prompt_text(raw_text(from.prompt_box));
  prompt_tags_ = from.prompt_tags_;
  prompt_tag_colours_ = from.prompt_tag_colours_;
  apply_prompt_tags();

  input_box->setPlainText(raw_text(from.input_box));
  input_box->moveCursor(QTextCursor::End);
  input_box->setEnabled(from.input_box->isEnabled());
  if (from.start_adaptive_command_) show_start_adaptive_button(from.start_adaptive_command_);
}

}  // namespace ks
