#include "ui/speed_chart.hpp"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "ui/style.hpp"

namespace ks {
namespace {

QLineSeries* line(const QString& name, const QString& colour, qreal width, Qt::PenStyle style) {
  auto* series = new QLineSeries;
  series->setName(name);
  QPen pen{QColor(colour)};
  pen.setWidthF(width);
  pen.setStyle(style);
  series->setPen(pen);
  return series;
}

qint64 msecs(double seconds) { return static_cast<qint64>(std::llround(seconds * 1000.0)); }

void style_axis(QAbstractAxis* axis, const QString& title) {
  axis->setTitleText(title);
  axis->setTitleFont(ui_font(10));
  axis->setLabelsFont(ui_font(9));
  axis->setLabelsColor(QColor(kLightGrey));
  axis->setTitleBrush(QColor(kLightGrey));
  axis->setGridLineColor(QColor("#3a3a3a"));
  axis->setLinePenColor(QColor("#666666"));
}

}  // namespace

QWidget* make_speed_chart(const SpeedSeries& series) {
  auto* wpm = line(series.per_day ? "WPM (day's mean)" : "WPM", "#4FC3F7", 1.5, Qt::SolidLine);
  auto* average = line("Average of last 10", kAmber, 3.0, Qt::SolidLine);
  auto* clean = line("Clean completions (%)", "#81C784", 1.5, Qt::DashLine);
  double top = 10.0;
  for (const SpeedPoint& p : series.points) {
    const auto x = static_cast<qreal>(msecs(p.time));
    wpm->append(x, p.wpm);
    average->append(x, p.average_wpm);
    clean->append(x, p.clean_rate);
    top = std::max({top, p.wpm, p.average_wpm});
  }
  // A lone point draws no line: mark every point while there are few.
  if (series.points.size() <= 30) {
    wpm->setPointsVisible(true);
    average->setPointsVisible(true);
  }

  auto* chart = new QChart;
  chart->setTheme(QChart::ChartThemeDark);
  chart->setBackgroundBrush(QColor(kPanelBg));
  chart->setBackgroundRoundness(0);
  chart->setMargins(QMargins(6, 6, 6, 6));
  chart->legend()->setLabelColor(QColor(kSecondaryText));
  chart->legend()->setFont(ui_font(10));
  chart->legend()->setAlignment(Qt::AlignBottom);
  for (QLineSeries* s : {wpm, average, clean}) chart->addSeries(s);

  auto* dates = new QDateTimeAxis;
  const double first = series.points.front().time, last = series.points.back().time;
  const bool one_day = last - first < 86400.0;
  dates->setFormat(one_day ? "HH:mm" : "MMM d");
  // Half a day (or a minute) either side keeps single points off the frame.
  const double pad = one_day ? std::max(60.0, (last - first) * 0.05) : 43200.0;
  dates->setRange(QDateTime::fromMSecsSinceEpoch(msecs(first - pad)),
                  QDateTime::fromMSecsSinceEpoch(msecs(last + pad)));
  dates->setTickCount(std::clamp(static_cast<int>(series.points.size()) + 1, 2, 7));
  style_axis(dates, one_day ? "Time" : "Date");
  chart->addAxis(dates, Qt::AlignBottom);

  auto* speed = new QValueAxis;
  speed->setRange(0, std::ceil(top * 1.15 / 10.0) * 10.0);
  speed->setLabelFormat("%d");
  style_axis(speed, "Words per minute");
  chart->addAxis(speed, Qt::AlignLeft);

  auto* rate = new QValueAxis;
  rate->setRange(0, 100);
  rate->setLabelFormat("%d%%");
  style_axis(rate, "Clean");
  rate->setGridLineVisible(false);
  chart->addAxis(rate, Qt::AlignRight);

  for (QLineSeries* s : {wpm, average, clean}) s->attachAxis(dates);
  wpm->attachAxis(speed);
  average->attachAxis(speed);
  clean->attachAxis(rate);

  auto* view = new QChartView(chart);
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumHeight(300);
  view->setFocusPolicy(Qt::NoFocus);
  view->setAccessibleName("Speed over time chart");
  return view;
}

}  // namespace ks
