#include "ui/style.hpp"

#include <QColor>
#include <QFontMetrics>
#include <QTextDocument>
#include <algorithm>
#include <array>
#include <cmath>

#include "core/constants.hpp"

namespace ks {
namespace {

QFont font_of(const QStringList& families, int points, FontStyle style) {
  QFont font;
  font.setFamilies(families);
  // Points at the UI scale; fractional sizes keep 1.25 x 11 from rounding to 14.
  font.setPointSizeF(points * display_look().scale);
  font.setBold(style == FontStyle::bold || style == FontStyle::bold_italic);
  font.setItalic(style == FontStyle::italic || style == FontStyle::bold_italic);
  return font;
}

// A label that wraps its lines at a fixed length in pixels and is otherwise only as
// wide as its text, like a classic wrap-length label.
constexpr int kNarrowestWrap = 160;

class WrapLabel : public QLabel {
 public:
  WrapLabel(const QString& text, int wrap, QWidget* parent) : QLabel(text, parent), wrap_(wrap) {
    setWordWrap(true);
  }

  // Sized by the line breaking the label draws with, so the lines it measures are the
  // lines it shows (an advance-based width can miss a glyph's overhang and wrap anew).
  QSize sizeHint() const override {
    const QMargins m = contentsMargins();
    const int width = text_size(wrap_).width() + m.left() + m.right();
    return {width, heightForWidth(width)};
  }
  // Where the window is too narrow, the lines break earlier instead of being cut off;
  // the layout asks heightForWidth for the lines that takes.
  QSize minimumSizeHint() const override {
    const QSize natural = sizeHint();
    return {std::min(natural.width(), px(kNarrowestWrap)), natural.height()};
  }
  bool hasHeightForWidth() const override { return true; }
  // A layout may offer more width than the wrap length; the lines still break there.
  int heightForWidth(int width) const override {
    const QMargins m = contentsMargins();
    const int inner = std::min(width - m.left() - m.right(), wrap_);
    return text_size(inner).height() + m.top() + m.bottom();
  }

 private:
  // A layout pass asks the same few widths many times over (size hints, then the height
  // for each width offered); breaking the lines is the costly part of building a screen
  // of text, so the last few answers are kept, each with what it was measured for.
  QSize text_size(int width) const {
    width = std::max(1, width);
    const int flags = static_cast<int>(alignment()) | Qt::TextWordWrap;
    const QString shown = text();
    const QFont drawn = font();
    for (const Measured& m : measured_) {
      if (m.width == width && m.flags == flags && m.text == shown && m.font == drawn) return m.size;
    }
    const QSize size =
        QFontMetrics(drawn).boundingRect(QRect(0, 0, width, 1 << 20), flags, shown).size();
    measured_[next_] = {width, flags, shown, drawn, size};
    next_ = (next_ + 1) % measured_.size();
    return size;
  }

  struct Measured {
    int width = 0;  // never asked: widths are at least 1
    int flags = 0;
    QString text;
    QFont font;
    QSize size;
  };
  mutable std::array<Measured, 4> measured_;
  mutable std::size_t next_ = 0;
  int wrap_;
};

}  // namespace

QFont ui_font(int points, FontStyle style) {
  QFont font = font_of({FONT_UI_FAMILY, "Liberation Sans", "Arimo", "DejaVu Sans"}, points, style);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

QFont mono_font(int points, FontStyle style) {
  QFont font = font_of({FONT_MONO_FAMILY, "Liberation Mono", "DejaVu Sans Mono"}, points, style);
  font.setStyleHint(QFont::Monospace);
  return font;
}

int columns_width(const QFont& font, int columns) {
  return QFontMetrics(font).horizontalAdvance(QLatin1Char('0')) * columns;
}

void style_scroll_bar(QScrollBar* bar, int width) {
  // Styling again with the same sheet would parse it and polish the bar for nothing.
  const QString sheet = QString(
                            "QScrollBar:vertical { background: %1; width: %2px; margin: 0; }"
                            "QScrollBar::handle:vertical { background: %3; min-height: 24px; }"
                            "QScrollBar::handle:vertical:hover { background: %4; }"
                            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical "
                            "{ height: 0; }"
                            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical "
                            "{ background: none; }")
                            .arg(kPanelBg)
                            .arg(px(width))
                            .arg(kOutline, kMutedText);
  if (bar->styleSheet() != sheet) bar->setStyleSheet(sheet);
}

void set_label_colours(QLabel* label, const QString& fg, const QString& bg) {
  label->setStyleSheet(
      QString("QLabel { color: %1; background-color: %2; }").arg(text_colour_on(fg, bg), bg));
}

void set_shown_text(QLabel* label, const QString& text, const QString& empty_name) {
  label->setText(text);
  set_spoken_name(label, text.isEmpty() ? empty_name : text);
}

void set_spoken_name(QWidget* widget, const QString& name) {
  if (widget->accessibleName() != name) widget->setAccessibleName(name);
}

QLabel* make_label(const LabelLook& look, QWidget* parent) {
  auto* label = look.wrap > 0 ? new WrapLabel(look.text, px(look.wrap), parent)
                              : new QLabel(look.text, parent);
  label->setFont(look.mono ? mono_font(look.size, look.style) : ui_font(look.size, look.style));
  label->setTextFormat(Qt::PlainText);
  set_label_colours(label, look.fg, look.bg);
  label->setAlignment(look.justify | Qt::AlignVCenter);
  return label;
}

QPushButton* make_button(const ButtonLook& look, QWidget* parent) {
  auto* button = new QPushButton(look.text, parent);
  button->setFont(ui_font(look.size, look.style));
  const QString bg = fill_under(look.bg, look.fg);
  const QString fg = text_colour_on(look.fg, bg);
  const QString pressed_fg = look.pressed_fg.isEmpty() ? fg : look.pressed_fg;
  const QString pressed_bg = fill_under(
      look.pressed_bg.isEmpty() ? QColor(bg).darker(115).name() : look.pressed_bg, pressed_fg);
  // In High contrast the focus ring is 3 px: every state keeps a border that wide, so the
  // ring takes no room from the text.
  const bool high_contrast = display_look().high_contrast;
  const QString border = high_contrast
                             ? QString("3px solid %1").arg(look.border.isEmpty() ? bg : look.border)
                         : look.border.isEmpty() ? QString("none")
                                                 : QString("1px solid %1").arg(look.border);
  const QString disabled = high_contrast ? "#c8c8c8" : "#8a8a8a";
  button->setStyleSheet(
      QString("QPushButton { color: %1; background-color: %2; border: %5;"
              " padding: %7px %8px; }"
              "QPushButton:pressed { color: %3; background-color: %4; }"
              "QPushButton:disabled { color: %9; }"
              "QPushButton:focus { outline: none; border: %6; }")
          .arg(fg, bg, text_colour_on(pressed_fg, pressed_bg), pressed_bg, border, focus_border(fg))
          .arg(px(5))
          .arg(px(8))
          .arg(disabled));
  if (look.width_chars > 0) {
    button->setMinimumWidth(columns_width(button->font(), look.width_chars) + px(16));
  }
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

void add_spaced(QBoxLayout* layout, QWidget* widget, Spacing spacing, Qt::Alignment alignment) {
  if (spacing.above > 0) layout->addSpacing(px(spacing.above));
  layout->addWidget(widget, 0, alignment);
  if (spacing.below > 0) layout->addSpacing(px(spacing.below));
}

void set_background(QWidget* widget, const QString& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, QColor(colour));
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

void style_message_box(QWidget* box) {
  if (!display_look().high_contrast) return;
  const QString fg = text_colour_on(kWhite, kScreenBg);
  const QString button_fg = text_colour_on(kWhite, kRaisedBg);
  box->setStyleSheet(QString("QMessageBox { background-color: %1; }"
                             "QMessageBox QLabel { color: %2; background-color: %1; }"
                             "QMessageBox QPushButton { color: %3; background-color: %4;"
                             " border: 3px solid %5; padding: %6px %7px; }"
                             "QMessageBox QPushButton:focus { border: %8; }")
                         .arg(kScreenBg, fg, button_fg, kRaisedBg, outline_on(kOutline, kScreenBg))
                         .arg(px(5))
                         .arg(px(12))
                         .arg(focus_border(button_fg)));
}

QFrame* make_panel(const PanelLook& look, QWidget* parent) {
  auto* panel = new QFrame(parent);
  set_background(panel, look.bg);
  if (look.border_width > 0) {
    // A plain box frame is drawn in the palette's foreground colour.
    QPalette palette = panel->palette();
    palette.setColor(QPalette::WindowText, QColor(look.border));
    panel->setPalette(palette);
    panel->setFrameStyle(QFrame::Box | QFrame::Plain);
    panel->setLineWidth(look.border_width);
  }
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(px(look.pad_x), px(look.pad_y), px(look.pad_x), px(look.pad_y));
  layout->setSpacing(0);
  return panel;
}

QVBoxLayout* panel_layout(QFrame* panel) { return static_cast<QVBoxLayout*>(panel->layout()); }

QWidget* make_row(const QString& bg, QBoxLayout::Direction direction) {
  auto* row = new QWidget;
  set_background(row, bg);
  auto* layout = new QBoxLayout(direction, row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return row;
}

QLineEdit* make_entry(const EntryLook& look, const QString& accessible_name, QWidget* parent) {
  auto* entry = new QLineEdit(parent);
  entry->setFont(ui_font(look.size));
  entry->setStyleSheet(
      QString("QLineEdit { color: %1; background-color: %2; border: 1px solid %3;"
              " padding: 2px 4px; }"
              "QLineEdit:focus { border: %4; }")
          .arg(text_colour_on(look.fg, look.bg), look.bg, look.border,
               display_look().high_contrast ? focus_border(look.fg) : "1px solid " + look.border));
  entry->setFixedWidth(columns_width(entry->font(), look.width_chars) + px(10));
  entry->setAccessibleName(accessible_name);
  return entry;
}

}  // namespace ks
