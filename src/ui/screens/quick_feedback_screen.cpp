/*
 * Builds the feedback screen into the given layout and returns a QuickFeedbackScreen holding its
 * widgets: title, question, status line, note label and box, one button per QUICK_FEEDBACK_CHOICES
 * entry, and Back to Lesson. Each feedback button sends its choice's kind, the status text and the
 * note to submit_quick_feedback and shows the returned status. The caller supplies the badge
 * drawing and the back action. The controller is held by reference in every button's slot, so it
 * must outlive those buttons.
 */
#include "ui/screens/quick_feedback_screen.hpp"

#include <QFontMetrics>

#include "flow/controller/app_controller.hpp"
#include "flow/texts/quick_feedback.hpp"
#include "ui/guarded.hpp"
#include "ui/style.hpp"

namespace ks {
namespace {

// Four lines of 48 characters in Arial 11: white text and cursor on kRaisedBg, word wrap,
// a thin solid border. Tab leaves the box, so the keyboard reaches the buttons.
QTextEdit* note_box() {
  auto* box = new QTextEdit;
  box->setFont(ui_font(11));
  // Only plain text is accepted, so formatting pasted into the box is dropped.
  box->setAcceptRichText(false);
  box->setTabChangesFocus(true);
  box->setLineWrapMode(QTextEdit::WidgetWidth);
  box->setWordWrapMode(QTextOption::WordWrap);
  box->setStyleSheet(
      QString("QTextEdit { color: %1; background-color: %2; border: 1px solid %3; }")
          .arg(text_colour_on(kWhite, kRaisedBg), kRaisedBg, outline_on(kBorder, kRaisedBg)) +
      focus_rule("QTextEdit", kWhite));
  QPalette palette = box->palette();
  palette.setColor(QPalette::Text, QColor(kWhite));
  box->setPalette(palette);
  const QFontMetrics metrics(box->font());
  // Adds the frame on both sides plus the document margin on both sides. For example, a frame
  // width of 1 and a margin of 4 add 10 to each dimension.
  const int frame = 2 * box->frameWidth() + 2 * static_cast<int>(box->document()->documentMargin());
  // The box is 48 columns wide and 4 line spacings tall, plus the frame.
  box->setFixedSize(columns_width(box->font(), 48) + frame, 4 * metrics.lineSpacing() + frame);
  box->setAccessibleName("Optional note:");
  return box;
}

// The accessible name matches the visible text.
QPushButton* named_button(const ButtonLook& look) {
  QPushButton* button = make_button(look);
  button->setAccessibleName(look.text);
  return button;
}

QLabel* named_label(const LabelLook& look) {
  QLabel* label = make_label(look);
  label->setAccessibleName(look.text);
  return label;
}

}  // namespace

QuickFeedbackScreen add_quick_feedback_screen(QBoxLayout* layout, AppController& app,
                                              const std::function<void(QBoxLayout*)>& add_badge,
                                              std::function<void()> back_to_lesson) {
  // Value-initialised, so any widget pointer not set below stays null.
  QuickFeedbackScreen screen{};
  screen.title = named_label(
      {.text = "Feedback / Lesson Issues", .size = 28, .style = FontStyle::bold, .fg = kWhite});
  add_spaced(layout, screen.title, {70, 16});
  add_badge(layout);
  screen.question = named_label({.text = "What felt off, confusing, tiring, or uncomfortable?",
                                 .size = 13,
                                 .fg = kMutedText,
                                 .wrap = 520});
  add_spaced(layout, screen.question, {8, 6});
  screen.status = named_label(
      {.text = "", .size = 11, .style = FontStyle::italic, .fg = kSkyBlue, .wrap = 520});
  // The status gets a fixed accessible name because its text starts empty.
  screen.status->setAccessibleName("Feedback status");
  add_spaced(layout, screen.status, {0, 6});
  screen.note_label = named_label(
      {.text = "Optional note:", .size = 11, .style = FontStyle::bold, .fg = kMutedText});
  add_spaced(layout, screen.note_label, {0, 4});
  screen.note_box = note_box();
  add_spaced(layout, screen.note_box, {0, 10});

  for (const QuickFeedbackChoice& choice : QUICK_FEEDBACK_CHOICES) {
    QPushButton* button = named_button(
        {.text = choice.label, .size = 12, .bg = kRaisedBg, .fg = kWhite, .width_chars = 24});
    add_spaced(layout, button, {3, 3});
    // With screen.status as the context, the connection is dropped when the status label is
    // destroyed.
    QObject::connect(button, &QPushButton::clicked, screen.status,
                     guarded(button, [&app, kind = std::string(choice.kind), status = screen.status,
                                      note = screen.note_box] {
                       const FeedbackForm form = app.submit_quick_feedback(
                           kind, {status->text().toStdString(), note->toPlainText().toStdString()});
                       // Updates both the text and the accessible name.
                       set_shown_text(status, QString::fromStdString(form.status),
                                      "Feedback status");
                     }));
    screen.feedback_buttons.push_back(button);
  }
  screen.back_to_lesson_button = named_button(
      {.text = "Back to Lesson", .size = 12, .bg = kCyan, .fg = kWhite, .width_chars = 18});
  add_spaced(layout, screen.back_to_lesson_button, {12, 10});
  QObject::connect(
      screen.back_to_lesson_button, &QPushButton::clicked, screen.back_to_lesson_button,
      guarded(screen.back_to_lesson_button, [command = std::move(back_to_lesson)] { command(); }));
  // The stretch keeps every widget packed at the top.
  layout->addStretch(1);
  return screen;
}

}  // namespace ks
