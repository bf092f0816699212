#pragma once
// Widgets several record screens share: report text boxes, bordered text boxes made of
// labels, and the accessible names that follow what a widget shows.
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <string>

#include "ui/palette.hpp"

namespace ks::screen_parts {

struct TextBoxLook {
  int rows = 10;
  int columns = 60;
  bool mono = true;  // Consolas 10; otherwise Arial at `size`
  int size = 10;
  QString fg = kSecondaryText;
  QString bg = kCardBg;
  bool read_only = true;
  bool scroll_bar = false;  // a vertical scroll bar always shown
};

// A multi-line box of rows x columns characters, word-wrapped, with a 1 px solid border
// and a white cursor; a read-only box is filled first, then made read-only.
QPlainTextEdit* make_text_box(const TextBoxLook& look, const QString& text,
                              const QString& accessible_name);

struct InfoBoxLook {
  int size = 10;
  int pad_x = 12;
  int pad_y = 8;
};

// A left-justified label in kSecondaryText on kRaisedBg with inner margins and a 1 px border.
QLabel* make_info_box(const InfoBoxLook& look, const QString& text);

// A frame with a background, a solid border and inner margins, children stacked.
QFrame* make_card(const QString& bg, const QString& border, int border_width, int pad);

// A single-line entry of `columns` characters with a 1 px solid border.
QLineEdit* make_line_entry(int size, int columns, const QString& accessible_name);

// A profile name set apart from the text around it (Unicode first-strong isolate), so
// a right-to-left name neither reorders the counts after it nor turns the line around.
std::string isolated(const std::string& name);

// The Options screen's drop-down: white on dark grey, green while hovered or pressed, the
// same in its open menu; a focus ring only in High contrast.
QComboBox* make_choice_box(const QStringList& choices, const std::string& selected,
                           const QString& accessible_name);

// Gives the keyboard to the first focusable widget under `root` with that accessible
// name, so a screen drawn again after a choice keeps the focus where the typist was.
void focus_by_name(QWidget* root, const QString& accessible_name);

// Gives every label and button under `root` its visible text as accessible name,
// unless it has one already.
void name_by_text(QWidget* root);

}  // namespace ks::screen_parts
