/*
 * Builds a Qt Charts view of a SpeedSeries: words per minute, its moving average and the
 * clean-completion rate, each drawn at x = point index + 1. All three lines share a category axis
 * along the bottom, whose labels name each span of days once. WPM and the average use a left axis
 * scaled to the data, while the clean rate uses a fixed 0–100 right axis. speed_chart_description
 * gives the same series as one sentence, which the view carries as its accessible description.
 * Both read the first and last points, so the series must not be empty.
 */
#include "ui/speed_chart.hpp"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDate>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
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
  // Each line gets its own pen, so colour, width and dash style differ per series.
  QPen pen{QColor(colour)};
  pen.setWidthF(width);
  pen.setStyle(style);
  series->setPen(pen);
  return series;
}

void style_axis(QAbstractAxis* axis, const QString& title) {
  axis->setTitleText(title);
  axis->setTitleFont(ui_font(10));
  axis->setLabelsFont(ui_font(9));
  axis->setLabelsColor(QColor(kLightGrey));
  axis->setTitleBrush(QColor(kLightGrey));
  axis->setGridLineColor(QColor("#3a3a3a"));
  axis->setLinePenColor(QColor("#666666"));
}

// "Dec 15" for a "2025-12-15" day, with the year where the chart spans more than one.
QString day_text(const std::string& day, bool with_year) {
  const QDate date = QDate::fromString(QString::fromStdString(day), Qt::ISODate);
  // A day that is not an ISO date is shown as it stands instead of as an empty label.
  if (!date.isValid()) return QString::fromStdString(day);
  // A fixed English locale keeps month names the same whatever the system locale is.
  return QLocale(QLocale::English).toString(date, with_year ? "MMM d, yyyy" : "MMM d");
}

// The bottom axis: points in order (session or day numbers), each span of days named
// once under the points it holds, with a grid line where a span ends.
QCategoryAxis* day_axis(const SpeedSeries& series) {
  auto* axis = new QCategoryAxis;
  const auto spans = day_spans(series);
  // The years are compared by their first four characters. "2025-12-30" against "2026-01-02"
  // differ, so every label then carries its year.
  const bool with_year =
      series.points.front().day.substr(0, 4) != series.points.back().day.substr(0, 4);
  QStringList used;
  for (const DaySpan& span : spans) {
    QString label = day_text(span.first_day, with_year);
    if (span.last_day != span.first_day)
      label += QString::fromUtf8(" \u2013 ") + day_text(span.last_day, with_year);
    // A category's label is its key: one shown twice would be dropped, so it never is.
    if (used.contains(label)) label = QString::fromStdString(span.first_day);
    used.append(label);
    // A span ends halfway past its last point. For a span over indexes 0 to 2 (x 1 to 3), the
    // boundary falls at 3.5, midway to the next point.
    axis->append(label, static_cast<qreal>(span.last) + 1.5);
  }
  axis->setStartValue(0.5);
  // Half a step of room on each side: five points give a range of 0.5 to 5.5.
  axis->setRange(0.5, static_cast<qreal>(series.points.size()) + 0.5);
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
  return axis;
}

}  // namespace

QString speed_chart_description(const SpeedSeries& series) {
  double low = series.points.front().wpm, high = low;
  for (const SpeedPoint& p : series.points) {
    low = std::min(low, p.wpm);
    high = std::max(high, p.wpm);
  }
  const auto count = [](std::size_t n, const char* one, const char* many) {
    return QString::number(n) + " " + (n == 1 ? one : many);
  };
  // llround rounds halves away from zero, so 38.5 shows as 39.
  const auto whole = [](double v) { return QString::number(std::llround(v)); };
  QString text = count(series.sessions, "session", "sessions") + " over " +
                 count(series.days, "day", "days") + ", " +
                 (low == high ? whole(low) : whole(low) + " to " + whole(high)) + " WPM";
  if (series.per_day) text += " (each day's mean)";
  // For a per-day series the sentence ends "last 10 days' average 39"; otherwise it ends "last 10
  // average 39".
  text += ", last 10 " + QString(series.per_day ? "days' " : "") + "average " +
          whole(series.points.back().average_wpm);
  return text;
}

QWidget* make_speed_chart(const SpeedSeries& series) {
  auto* wpm = line(series.per_day ? "WPM (day's mean)" : "WPM", "#4FC3F7", 1.5, Qt::SolidLine);
  auto* average = line(series.per_day ? "Average of last 10 days" : "Average of last 10 sessions",
                       kAmber, 3.0, Qt::SolidLine);
  auto* clean = line("Clean completions (%)", "#81C784", 1.5, Qt::DashLine);
  // Starting at 10 keeps the axis at least 0–20 for slow or near-zero speeds. A top of 47 gives
  // ceil(47 × 1.15 / 10) × 10 = 60.
  double top = 10.0;
  for (std::size_t i = 0; i < series.points.size(); ++i) {
    const SpeedPoint& p = series.points[i];
    const auto x = static_cast<qreal>(i + 1);
    wpm->append(x, p.wpm);
    average->append(x, p.average_wpm);
    clean->append(x, p.clean_rate);
    // The clean rate is left out because it has its own 0–100 axis.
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

  QCategoryAxis* dates = day_axis(series);
  style_axis(dates, series.per_day ? "Days with practice, in order" : "Sessions in order, by day");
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
  // Only the speed axis draws horizontal grid lines; a second set from the percent axis would not
  // line up with them.
  rate->setGridLineVisible(false);
  chart->addAxis(rate, Qt::AlignRight);

  // Series and axes are attached only after both have been added to the chart, which attaching
  // requires.
  for (QLineSeries* s : {wpm, average, clean}) s->attachAxis(dates);
  wpm->attachAxis(speed);
  average->attachAxis(speed);
  clean->attachAxis(rate);

  auto* view = new QChartView(chart);
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumHeight(px(300));
  view->setFocusPolicy(Qt::NoFocus);
  view->setAccessibleName("Speed over time chart");
  // Screen readers get the one-sentence summary, since the plotted lines themselves carry no text.
  view->setAccessibleDescription(speed_chart_description(series));
  return view;
}

}  // namespace ks
