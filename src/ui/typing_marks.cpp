/*
 * Picks the lesson text font from the display choice, outlines one character of a text box on top
 * of its normal painting, and builds the format for wrong letters. set_caret_box stores a position
 * and colour and asks for a repaint only when either changes. paintEvent then measures that
 * character from the cursor rectangles of its position and the next one, and draws the box.
 */
#include "ui/typing_marks.hpp"

#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

#include "ui/style.hpp"

namespace ks {

// Any choice other than the two named ones gets the plain UI font at 16; the monospace choice
// returns before that font is made.
QFont lesson_text_font(const QString& choice) {
  if (choice == "Large monospace") return mono_font(20);
  QFont font = ui_font(16);
  if (choice == "OpenDyslexic") {
    // The dyslexia font where it is installed, else the standard one.
    QStringList families{"OpenDyslexic", "OpenDyslexic3"};
    // The UI font's own families go after the dyslexia families, so Qt falls back to them when
    // neither is installed.
    families << font.families();
    font.setFamilies(families);
  }
  return font;
}

void MarkedTextBox::set_caret_box(int position, const QColor& colour) {
  // An unchanged position and colour return early, so repeated calls cause no viewport repaint.
  if (position == caret_box_ && colour == caret_colour_) return;
  caret_box_ = position;
  caret_colour_ = colour;
  viewport()->update();
}

void MarkedTextBox::paintEvent(QPaintEvent* event) {
  QTextEdit::paintEvent(event);
  // characterCount includes the document's closing paragraph separator, so a 10-letter text counts
  // 11 and only positions 0 to 9 get a box; -1 draws none.
  if (caret_box_ < 0 || caret_box_ >= document()->characterCount() - 1) return;
  QTextCursor cursor(document());
  cursor.setPosition(caret_box_);
  const QRect start = cursorRect(cursor);
  cursor.setPosition(caret_box_ + 1);
  const QRect end = cursorRect(cursor);
  // The last letter of a line: the next position starts the next line.
  const int width = end.top() == start.top()
                        ? end.left() - start.left()
                        : fontMetrics().horizontalAdvance(document()->characterAt(caret_box_));
  QPainter painter(viewport());
  // The pen is at least 2 pixels and the box at least three pens wide, so a narrow or zero-width
  // letter still shows a box; adjusted insets the rectangle by half a pen (1 and 1 for a pen of 2)
  // so the stroke stays inside the cell.
  const int pen = std::max(2, px(2));
  painter.setPen(QPen(caret_colour_, pen));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRect(start.left(), start.top(), std::max(width, pen * 3), start.height())
                       .adjusted(pen / 2, pen / 2, -(pen + 1) / 2, -(pen + 1) / 2));
}

QTextCharFormat wrong_letter_format(const QString& colour, bool shapes) {
  QTextCharFormat format;
  format.setForeground(QColor(colour));
  if (shapes) {
    format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    format.setUnderlineColor(QColor(colour));
  }
  return format;
}

}  // namespace ks
