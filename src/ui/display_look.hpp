#pragma once
// The look every widget is built with: the UI scale, the theme, the typing marks' shapes
// and the lesson font. One value for the whole window, set before screens are built; the
// style helpers read it, so a screen built afterwards has the new look throughout.
#include <QColor>
#include <QFont>
#include <QString>

#include "flow/rules/display_options.hpp"

namespace ks {

const DisplayOptions& display_look();
void set_display_look(const DisplayOptions& look);

// A length in pixels at the current scale (fonts scale through ui_font and mono_font).
int px(int pixels);

// The WCAG contrast ratio of two colours, from 1 to 21.
double contrast_ratio(const QColor& a, const QColor& b);

// In High contrast, every text colour is at least this far from its background.
inline constexpr double kHighContrastRatio = 7.0;

// The colour to draw `fg` text in over `bg`: unchanged in the standard theme; in High
// contrast the same hue, lightened or darkened until it reaches 7:1 against bg.
QString text_colour_on(const QString& fg, const QString& bg);
// A button's or key's fill under `fg` text: unchanged in the standard theme; in High
// contrast the same hue, darkened or lightened until the text reaches 7:1 (the text
// itself moves only when the fill alone cannot get there).
QString fill_under(const QString& bg, const QString& fg);
// The focus ring: a thin dotted line in the standard theme, a thick bright one in High
// contrast, as a style-sheet border value.
QString focus_border(const QString& fg);
// A box's or card's border over `bg`: unchanged in the standard theme; in High contrast
// moved along its hue until it reaches 3:1, so the edge of an input can be seen.
QString outline_on(const QString& line, const QString& bg);
// A style-sheet rule giving `selector` that focus ring in High contrast; "" in the
// standard theme, where the platform's own focus frame shows.
QString focus_rule(const QString& selector, const QString& fg);
// The text colour of an unavailable control over `bg`: the standard grey, or in High
// contrast a light grey that still reaches 7:1.
QString disabled_text_on(const QString& grey, const QString& bg);

}  // namespace ks
