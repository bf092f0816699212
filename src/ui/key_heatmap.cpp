/*
 * Builds the per-key heatmap widget. make_key_heatmap first scans the figures for the lowest and
 * highest measured value. It then lays out one HeatKey per figure in keyboard order, coloured
 * through heat_colour by where its value sits between those ends, and adds a legend showing the
 * same ends. Figures are taken strictly in sequence, so their order must match heatmap_keys():
 * each keyboard row, then the space bar.
 */
#include "ui/key_heatmap.hpp"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "core/keyboard.hpp"
#include "support/numbers.hpp"
#include "ui/style.hpp"
#include "ui/tooltips.hpp"

namespace ks {
namespace {

constexpr int kKeyWidth = 46;
constexpr int kKeyHeight = 38;
// Fill for keys with too few samples; the legend's hatched sample uses it too, so the two look
// alike.
constexpr const char* kUnmeasured = kRaisedBg;

QString key_caption(const std::string& key) {
  return key == " " ? QString("Space") : QString::fromStdString(key).toUpper();
}

QString measure_name(KeyMeasure measure) {
  switch (measure) {
    case KeyMeasure::flight:
      return "time to reach";
    case KeyMeasure::dwell:
      return "hold time";
    case KeyMeasure::error_rate:
      return "error rate";
  }
  return {};
}

// For the error rate the count is how often the key was expected, e.g. "expected 3 times"; for
// timings it is the number of samples, e.g. "5 samples".
QString samples_text(KeyMeasure measure, std::size_t samples) {
  const QString n = QString::number(samples);
  if (measure == KeyMeasure::error_rate)
    return samples == 1 ? "expected once" : "expected " + n + " times";
  return samples == 1 ? "1 sample" : n + " samples";
}

// Spoken and tooltip text, e.g. "A: hold time … (5 samples)". A key without enough samples or
// without a value reads "too few samples" instead, still with its count.
QString key_description(const KeyFigure& f, KeyMeasure measure) {
  QString text = key_caption(f.key) + ": ";
  if (f.enough && f.value) {
    text += measure_name(measure) + " " + measure_value_text(measure, *f.value);
  } else {
    text += "too few samples for the " + measure_name(measure);
  }
  return text + " (" + samples_text(measure, f.samples) + ")";
}

// A bar from the best to the worst colour with the values at its ends.
QWidget* make_legend(KeyMeasure measure, double low, double high, bool any_measured) {
  QWidget* legend = make_row(kScreenBg);
  auto* row = static_cast<QBoxLayout*>(legend->layout());
  row->setSpacing(px(8));
  // Without a measured key, low and high mean nothing, so only the hatched sample is shown.
  if (any_measured) {
    row->addWidget(make_label({.text = measure_value_text(measure, low), .fg = kLightGrey}));
    auto* bar = new QLabel;
    bar->setFixedSize(px(160), px(14));
    bar->setAccessibleName("Colour scale from green (better) to red (worse)");
    bar->setStyleSheet("background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 " +
                       heat_colour(0).name() + ", stop:0.5 " + heat_colour(0.5).name() +
                       ", stop:1 " + heat_colour(1).name() + ");");
    row->addWidget(bar);
    row->addWidget(make_label({.text = measure_value_text(measure, high), .fg = kLightGrey}));
    row->addSpacing(px(18));
  }
  auto* hatched = new HeatKey("", QColor(kUnmeasured), false);
  hatched->setFixedSize(px(22), px(14));
  hatched->setAccessibleName("Hatched key");
  row->addWidget(hatched);
  row->addWidget(
      make_label({.text = "fewer than " + QString::number(HEATMAP_MIN_SAMPLES) + " samples",
                  .fg = kLightGrey}));
  return legend;
}

}  // namespace

std::vector<std::string> heatmap_keys() {
  std::vector<std::string> keys;
  for (const auto& row : keyboard_rows()) keys.insert(keys.end(), row.begin(), row.end());
  keys.push_back(" ");
  return keys;
}

// Rates are scaled to percent with no decimals, so 0.12 gives "12%"; timings keep two decimals and
// a seconds unit.
QString measure_value_text(KeyMeasure measure, double value) {
  if (measure == KeyMeasure::error_rate)
    return QString::fromStdString(format_fixed(value * 100.0, 0)) + "%";
  return QString::fromStdString(format_fixed(value, 2)) + " s";
}

QColor heat_colour(double t) {
  const QColor good("#43A047"), middle("#FDD835"), bad("#E53935");
  // Out-of-range input is clamped. Below 0.5 the colour blends green to amber, and from 0.5 up
  // amber to red, with u the position inside that half: t = 0.25 gives u = 0.5, halfway between
  // green and amber, and t = 0.5 gives exactly amber. The + 0.5 rounds each channel to the nearest
  // integer.
  t = std::clamp(t, 0.0, 1.0);
  const QColor& from = t < 0.5 ? good : middle;
  const QColor& to = t < 0.5 ? middle : bad;
  const double u = t < 0.5 ? t * 2 : (t - 0.5) * 2;
  auto mix = [u](int a, int b) { return static_cast<int>(a + (b - a) * u + 0.5); };
  return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                mix(from.blue(), to.blue()));
}

HeatKey::HeatKey(const QString& caption, const QColor& colour, bool measured, QWidget* parent)
    : QWidget(parent), caption_(caption), colour_(colour), measured_(measured) {}

void HeatKey::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Shrunk by one pixel so the outline's right and bottom edges fall inside the widget.
  const QRect box = rect().adjusted(0, 0, -1, -1);
  painter.fillRect(box, colour_);
  if (!measured_) painter.fillRect(box, QBrush(QColor(kGreyedOut), Qt::BDiagPattern));
  painter.setPen(QColor(kOutline));
  painter.drawRect(box);
  if (caption_.isEmpty()) return;
  painter.setFont(ui_font(11, FontStyle::bold));
  painter.setPen(measured_ ? QColor(kDarkInk) : QColor(kSecondaryText));
  painter.drawText(box, Qt::AlignCenter, caption_);
}

QWidget* make_key_heatmap(const std::vector<KeyFigure>& figures, KeyMeasure measure,
                          Tooltips& tooltips) {
  // Only figures with enough samples and a value set the range; any stays false when none do.
  double low = 0.0, high = 0.0;
  bool any = false;
  for (const KeyFigure& f : figures) {
    if (!f.enough || !f.value) continue;
    low = any ? std::min(low, *f.value) : *f.value;
    high = any ? std::max(high, *f.value) : *f.value;
    any = true;
  }
  auto* heatmap = new QWidget;
  auto* rows = new QVBoxLayout(heatmap);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(px(4));
  std::size_t next = 0;
  auto add_row = [&](std::size_t count, int indent) {
    auto* row = new QHBoxLayout;
    row->setSpacing(px(4));
    row->addSpacing(indent);
    // Stops early if the figures run out, leaving the row short; figures beyond the last row are
    // never shown.
    for (std::size_t i = 0; i < count && next < figures.size(); ++i, ++next) {
      const KeyFigure& f = figures[next];
      const bool measured = f.enough && f.value.has_value();
      // With low 0.2, high 0.6 and a value of 0.3, t is 0.25. When high equals low (one measured
      // key, or all values equal), every measured key gets t = 0, the best colour.
      const double t = high > low && measured ? (*f.value - low) / (high - low) : 0.0;
      auto* key = new HeatKey(key_caption(f.key), measured ? heat_colour(t) : QColor(kUnmeasured),
                              measured);
      key->setFixedSize(px(f.key == " " ? kKeyWidth * 6 : kKeyWidth), px(kKeyHeight));
      const QString description = key_description(f, measure);
      key->setAccessibleName(description);
      tooltips.add_tooltip(key, description);
      row->addWidget(key);
    }
    row->addStretch(1);
    rows->addLayout(row);
  };
  int indent = 0;
  for (const auto& keys : keyboard_rows()) {
    add_row(keys.size(), indent);
    indent += px(kKeyWidth / 3);
  }
  // The space bar row: one key, six key widths wide, indented by two key widths.
  add_row(1, px(kKeyWidth * 2));
  rows->addSpacing(px(6));
  rows->addWidget(make_legend(measure, low, high, any));
  return heatmap;
}

}  // namespace ks
