#pragma once
// The look of every screen as data: fonts by size and style, colours, spacing above
// and below, widths in characters and wrap lengths, so a screen's code reads like its
// widget table.
#include <QBoxLayout>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QString>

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
  QString fg = "white";
  QString bg = "#1e1e1e";
  int wrap = 0;                              // wrap length in pixels; 0: no wrapping
  Qt::Alignment justify = Qt::AlignHCenter;  // alignment of the lines inside the label
};

QLabel* make_label(const LabelLook& look, QWidget* parent = nullptr);
void set_label_colours(QLabel* label, const QString& fg, const QString& bg);

struct ButtonLook {
  QString text{};
  int size = 10;
  FontStyle style = FontStyle::bold;
  QString bg = "#2b2b2b";
  QString fg = "white";
  int width_chars = 0;   // minimum width in characters; 0: fit the text
  QString pressed_bg{};  // empty: a slightly darker background
  QString pressed_fg{};  // empty: the text colour
};

QPushButton* make_button(const ButtonLook& look, QWidget* parent = nullptr);

// Adds a widget with fixed space above and below it (pixels), aligned in its row.
void add_spaced(QBoxLayout* layout, QWidget* widget, Spacing spacing,
                Qt::Alignment alignment = Qt::AlignHCenter);

// A widget's own background colour, for frames and panels.
void set_background(QWidget* widget, const QString& colour);

}  // namespace ks
