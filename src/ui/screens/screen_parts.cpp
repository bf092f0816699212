/*
 * Builds the styled widgets that the record screens share. Each make_ function creates a new
 * widget with no parent, styles it with the ui/style helpers (fonts, text colours chosen to read
 * on their background, focus rules) and sizes it in character columns; the caller places it in a
 * layout, which takes ownership. name_by_text and focus_by_name walk a widget tree that is already
 * built, so they only affect widgets already under the root they are given.
 */
#include "ui/screens/screen_parts.hpp"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QVBoxLayout>

#include "ui/style.hpp"

namespace ks::screen_parts {

QPlainTextEdit* make_text_box(const TextBoxLook& look, const QString& text,
                              const QString& accessible_name) {
  auto* box = new QPlainTextEdit;
  // look.size applies to either font, so a monospaced box can be larger or smaller than 10 points.
  box->setFont(look.mono ? mono_font(look.size) : ui_font(look.size));
  box->setStyleSheet(
      QString("QPlainTextEdit { color: %1; background-color: %2;"
              " border: 1px solid %3; }")
          .arg(text_colour_on(look.fg, look.bg), look.bg, outline_on(kOutline, look.bg)) +
      focus_rule("QPlainTextEdit", look.fg));
  // The palette gets the same text colour as the style sheet, so both sources agree on the colour
  // that text_colour_on picks.
  QPalette palette = box->palette();
  palette.setColor(QPalette::Text, QColor(text_colour_on(look.fg, look.bg)));
  box->setPalette(palette);
  box->setCursorWidth(1);
  box->setTabChangesFocus(true);  // Tab moves on, so the keyboard is never caught in the box
  box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  box->setWordWrapMode(QTextOption::WordWrap);
  const QFontMetrics metrics(box->font());
  // Example: a frame width of 1 gives 2 + 8 = 10 px of slack. Ten rows with a 15 px line spacing
  // then make the box 160 px high, and a scroll bar adds 16 px to the width.
  const int frame = 2 * box->frameWidth() + 8;
  box->setFixedSize(columns_width(box->font(), look.columns) + frame + (look.scroll_bar ? 16 : 0),
                    metrics.lineSpacing() * look.rows + frame);
  // Only an always-shown bar has its 16 px reserved in the fixed width above; an as-needed bar
  // takes its room from the text.
  box->setVerticalScrollBarPolicy(look.scroll_bar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
  style_scroll_bar(box->verticalScrollBar(), 16);
  box->setPlainText(text);
  box->setReadOnly(look.read_only);
  // A read-only box still lets its text be selected and copied with the mouse or the keyboard.
  if (look.read_only)
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box->setAccessibleName(accessible_name);
  return box;
}

QLabel* make_info_box(const InfoBoxLook& look, const QString& text) {
  auto* label = new QLabel(text);
  label->setFont(ui_font(look.size));
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The first arg fills %1 to %3 with strings, then pad_y and pad_x fill %4 and %5, giving the
  // vertical-then-horizontal order that CSS padding expects.
  label->setStyleSheet(QString("QLabel { color: %1; background-color: %2;"
                               " border: 1px solid %3; padding: %4px %5px; }")
                           .arg(text_colour_on(kSecondaryText, kRaisedBg), kRaisedBg,
                                outline_on(kOutline, kRaisedBg))
                           .arg(look.pad_y)
                           .arg(look.pad_x));
  // The accessible name is the text at creation; a later setText does not change it.
  label->setAccessibleName(text);
  return label;
}

QFrame* make_card(const QString& bg, const QString& border, int border_width, int pad) {
  auto* card = new QFrame;
  // The #card selector limits the background and border to the frame itself, so child widgets
  // inside it get no border.
  card->setObjectName("card");
  card->setStyleSheet(QString("QFrame#card { background-color: %1; border: %2px solid %3; }")
                          .arg(bg)
                          .arg(border_width)
                          .arg(outline_on(border, bg)));
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(pad, pad, pad, pad);
  layout->setSpacing(0);
  return card;
}

QLineEdit* make_line_entry(int size, int columns, const QString& accessible_name) {
  auto* entry = new QLineEdit;
  entry->setFont(ui_font(size));
  // %1 is used twice: the border takes the same colour as the text.
  entry->setStyleSheet(QString("QLineEdit { color: %1; background-color: %2; border: 1px solid %1;"
                               " padding: 2px 4px; }")
                           .arg(text_colour_on(kSlate, kWhite), kWhite) +
                       focus_rule("QLineEdit", kSlate));
  entry->setFixedWidth(columns_width(entry->font(), columns) + 10);
  entry->setAccessibleName(accessible_name);
  return entry;
}

std::string isolated(const std::string& name) { return "\u2068" + name + "\u2069"; }

void name_by_text(QWidget* root) {
  // Only empty names are filled, so names set earlier (for example by make_text_box) survive. The
  // name is the text at the time of the call.
  for (QLabel* label : root->findChildren<QLabel*>())
    if (label->accessibleName().isEmpty()) label->setAccessibleName(label->text());
  for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
    if (button->accessibleName().isEmpty()) button->setAccessibleName(button->text());
}

// The drop-down's colours: white on dark grey, green while hovered or pressed, the
// same in its open menu, no focus border.
QComboBox* make_choice_box(const QStringList& choices, const std::string& selected,
                           const QString& accessible_name) {
  auto* box = new QComboBox;
  box->addItems(choices);
  // For this non-editable box, a selected value that is not among the choices leaves the current
  // item unchanged.
  box->setCurrentText(QString::fromStdString(selected));
  box->setFont(ui_font(11));
  box->setMinimumWidth(columns_width(box->font(), 24) + px(30));
  box->setStyleSheet(
      QString("QComboBox { color: %1; background-color: %2; border: none; padding: 4px 8px; }"
              "QComboBox:hover, QComboBox:on { color: %1; background-color: %3; }"
              "QComboBox:focus { outline: none; }"
              "QComboBox QAbstractItemView { color: %1; background-color: %2;"
              " selection-color: %1; selection-background-color: %3; outline: none; }")
          .arg(kWhite, kRaisedBg, fill_under(kSuccessGreen, kWhite)));
  // The focus border is appended after the base rules, so in High contrast it adds to the focus
  // rule that otherwise only removes the outline.
  if (display_look().high_contrast)
    box->setStyleSheet(box->styleSheet() +
                       QString("QComboBox:focus { border: %1; }").arg(focus_border(kWhite)));
  box->setAccessibleName(accessible_name);
  return box;
}

void focus_by_name(QWidget* root, const QString& accessible_name) {
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    // The search stops at the first match. Widgets with NoFocus are skipped, so a label that
    // shares the name cannot take the keyboard.
    if (widget->accessibleName() == accessible_name && widget->focusPolicy() != Qt::NoFocus) {
      widget->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

}  // namespace ks::screen_parts
