/*
 * Keeps one process-wide DisplayOptions, replaced by set_display_look and read by display_look, px
 * and the colour helpers, so screens built after a change pick up the new look. px multiplies
 * pixels by the scale and rounds the result. In high-contrast mode, the colour helpers compute the
 * contrast ratio of a foreground and background from their relative luminance. When it falls
 * short, they shift the lightness of one colour away from the other until the target is reached.
 * Outside that mode they return their input unchanged.
 */
#include "ui/display_look.hpp"

#include <algorithm>
#include <cmath>

namespace ks {
namespace {

DisplayOptions& current() {
  static DisplayOptions look;
  return look;
}

// Linearises an sRGB channel in [0, 1] before the luminance weighting.
double channel(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double luminance(const QColor& c) {
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Moves `colour`'s lightness (HSL, hue and saturation kept) away from `other` until the
// pair reaches the ratio or the lightness runs out; returns the closest it got.
QColor move_away(const QColor& colour, const QColor& other, double ratio) {
  // Against a dark colour (luminance under 0.18) the colour is lightened, otherwise darkened, by 2
  // lightness units out of 255 per step. The 256-step cap and the lightness limits bound the loop.
  const bool lighten = luminance(other) < 0.18;
  QColor c = colour.toHsl();
  for (int step = 0; step < 256 && contrast_ratio(c, other) < ratio; ++step) {
    const int l = c.lightness();
    if ((lighten && l >= 255) || (!lighten && l <= 0)) break;
    c.setHsl(c.hslHue(), c.hslSaturation(), std::clamp(l + (lighten ? 2 : -2), 0, 255));
  }
  return c.toRgb();
}

// Hex colours are rounded, so aim a little above the line.
constexpr double kAim = kHighContrastRatio + 0.05;

}  // namespace

const DisplayOptions& display_look() { return current(); }

void set_display_look(const DisplayOptions& look) { current() = look; }

int px(int pixels) { return static_cast<int>(std::lround(pixels * current().scale)); }

double contrast_ratio(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  // The ratio runs from 1 (equal luminance) to 21: black on white gives (1 + 0.05) / (0 + 0.05).
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString text_colour_on(const QString& fg, const QString& bg) {
  if (!current().high_contrast) return fg;
  const QColor text(fg);
  const QColor back(bg);
  // Colours that fail to parse, and pairs already at the target, pass through unchanged.
  if (!text.isValid() || !back.isValid() || contrast_ratio(text, back) >= kAim) return fg;
  return move_away(text, back, kAim).name();
}

QString fill_under(const QString& bg, const QString& fg) {
  if (!current().high_contrast) return bg;
  const QColor text(fg);
  const QColor back(bg);
  if (!text.isValid() || !back.isValid() || contrast_ratio(text, back) >= kAim) return bg;
  // Here the background moves instead of the text, away from the text colour.
  return move_away(back, text, kAim).name();
}

QString focus_border(const QString& fg) {
  if (!current().high_contrast) return QString("1px dotted %1").arg(fg);
  return "3px solid #FFD400";
}

QString outline_on(const QString& line, const QString& bg) {
  if (!current().high_contrast) return line;
  const QColor edge(line);
  const QColor back(bg);
  // Outlines need a lower ratio than text, so they are adjusted less often and less far.
  constexpr double kEdgeRatio = 3.05;
  if (!edge.isValid() || !back.isValid() || contrast_ratio(edge, back) >= kEdgeRatio) return line;
  return move_away(edge, back, kEdgeRatio).name();
}

QString focus_rule(const QString& selector, const QString& fg) {
  if (!current().high_contrast) return "";
  return QString("%1:focus { border: %2; }").arg(selector, focus_border(fg));
}

QString disabled_text_on(const QString& grey, const QString& bg) {
  return text_colour_on(grey, bg);
}

}  // namespace ks
