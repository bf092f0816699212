#pragma once
// The keyboard painted by one measure per key: a colour from green (quick, accurate)
// through amber to red (slow, error-prone) between the measured keys' lowest and
// highest values, a legend under it, and hatching for keys with too few samples.
#include <QColor>
#include <QString>
#include <QWidget>
#include <vector>

#include "records/progress_figures.hpp"

namespace ks {

class Tooltips;

// The keys the heatmap shows, row by row: the keyboard model's keys, then the space bar.
std::vector<std::string> heatmap_keys();

// "0.31 s" for timings, "12%" for rates.
QString measure_value_text(KeyMeasure measure, double value);
// The colour of a value `t` from 0 (best) to 1 (worst).
QColor heat_colour(double t);

// One key: its colour, or hatching when it has too few samples.
class HeatKey : public QWidget {
  Q_OBJECT

 public:
  HeatKey(const QString& caption, const QColor& colour, bool measured, QWidget* parent = nullptr);
  bool measured() const { return measured_; }
  QColor colour() const { return colour_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
  QColor colour_;
  bool measured_;
};

// The keyboard and its legend for the figures of one measure (one per heatmap_keys()).
QWidget* make_key_heatmap(const std::vector<KeyFigure>& figures, KeyMeasure measure,
                          Tooltips& tooltips);

}  // namespace ks
