#pragma once
// The look of every screen as data: fonts by size and style, colours, spacing above
// and below, widths in characters and wrap lengths, so a screen's code reads like its
// widget table.
#include <QBoxLayout>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QString>

#include "ui/display_look.hpp"
#include "ui/palette.hpp"

namespace ks {

enum class FontStyle { normal, bold, italic, bold_italic };

// Arial, falling back to its metric twin and then any sans-serif font.
QFont ui_font(int points, FontStyle style = FontStyle::normal);
// Consolas with monospaced fallbacks, for report boxes.
QFont mono_font(int points, FontStyle style = FontStyle::normal);

// Width of `columns` average characters (the width of "0"), as character-sized widgets use.
int columns_width(const QFont& font, int columns);

struct Spacing {
  int above = 0;
  int below = 0;
};

struct LabelLook {
  QString text{};
  int size = 10;
  FontStyle style = FontStyle::normal;
  QString fg = kWhite;
  QString bg = kScreenBg;
  int wrap = 0;                              // wrap length in pixels; 0: no wrapping
  Qt::Alignment justify = Qt::AlignHCenter;  // alignment of the lines inside the label
  bool mono = false;                         // Consolas instead of Arial
};

QLabel* make_label(const LabelLook& look, QWidget* parent = nullptr);

// A vertical scroll bar in the dark screens' own colours, like the guide panel's in its
// light ones: a thin trough and handle with no arrow buttons (the platform's light bar
// glares on a dark screen).
void style_scroll_bar(QScrollBar* bar, int width = 10);
void set_label_colours(QLabel* label, const QString& fg, const QString& bg);
// For a label whose text changes after it is built: shows `text` and gives the label the
// same words as accessible name, so a screen reader reads what the screen shows and is
// told of the change (a status line is announced by its name change). While the label
// is empty its name is `empty_name`.
void set_shown_text(QLabel* label, const QString& text, const QString& empty_name = {});
// Names the widget for screen readers; a name that is already the widget's is not set
// again, since every setting is an event a screen reader may speak.
void set_spoken_name(QWidget* widget, const QString& name);

struct ButtonLook {
  QString text{};
  int size = 10;
  FontStyle style = FontStyle::bold;
  QString bg = kRaisedBg;
  QString fg = kWhite;
  int width_chars = 0;   // minimum width in characters; 0: fit the text
  QString pressed_bg{};  // empty: a slightly darker background
  QString pressed_fg{};  // empty: the text colour
  QString border{};      // a 1 px border of this colour; empty: none
};

QPushButton* make_button(const ButtonLook& look, QWidget* parent = nullptr);

// Adds a widget with fixed space above and below it (pixels), aligned in its row.
void add_spaced(QBoxLayout* layout, QWidget* widget, Spacing spacing,
                Qt::Alignment alignment = Qt::AlignHCenter);

// A widget's own background colour, for frames and panels.
void set_background(QWidget* widget, const QString& colour);
// A message box in the look: the platform's own in the standard theme; in High contrast
// the window's dark colours, light text and the thick focus ring on its buttons.
void style_message_box(QWidget* box);

// A card or panel: background, solid border and inner margins, its children stacked in
// a vertical layout without spacing (spacing comes from add_spaced).
struct PanelLook {
  QString bg = kCardBg;
  QString border = kBorder;
  int border_width = 1;  // 0: no border
  int pad_x = 0;         // inner margin left and right
  int pad_y = 0;         // inner margin top and bottom
};

QFrame* make_panel(const PanelLook& look, QWidget* parent = nullptr);
QVBoxLayout* panel_layout(QFrame* panel);

// A plain container for a row or column of widgets, showing the given background.
QWidget* make_row(const QString& bg, QBoxLayout::Direction direction = QBoxLayout::LeftToRight);

struct EntryLook {
  int size = 16;
  int width_chars = 28;
  QString fg = kSlate;
  QString bg = kWhite;
  QString border = kSlate;  // 1 px solid
};

QLineEdit* make_entry(const EntryLook& look, const QString& accessible_name,
                      QWidget* parent = nullptr);

}  // namespace ks
