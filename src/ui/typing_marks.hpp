#pragma once
// The lesson's text boxes and the shapes that back up their colours: a box drawn round
// the current letter of the prompt, a wavy underline under wrong letters. Shapes show
// when the display look asks for them (High contrast, or "colour and shape").
#include <QColor>
#include <QFont>
#include <QTextCharFormat>
#include <QTextEdit>

namespace ks {

// The prompt's and input box's font: Arial 16, OpenDyslexic 16 or a monospaced 20, at
// the UI scale.
QFont lesson_text_font(const QString& choice);

class MarkedTextBox : public QTextEdit {
  Q_OBJECT

 public:
  using QTextEdit::QTextEdit;

  // A box round the character at the document position; -1 for none.
  void set_caret_box(int position, const QColor& colour);
  int caret_box() const { return caret_box_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int caret_box_ = -1;
  QColor caret_colour_;
};

// The character format of a wrong letter: its colour and, with shapes, a wavy underline.
QTextCharFormat wrong_letter_format(const QString& colour, bool shapes);

}  // namespace ks
