#pragma once
// Speed over time as a line chart: words per minute per point, its moving average
// and the clean-completion rate (right axis, percent). Points stand in order, a
// session or a day apart, with the days they fall on named once each along the bottom.
#include <QWidget>

#include "records/progress_figures.hpp"

namespace ks {

// The series must have at least one point.
QWidget* make_speed_chart(const SpeedSeries& series);

// What the chart shows in a sentence, its accessible description: "42 sessions over 3
// days, 31 to 45 WPM, last 10 average 39".
QString speed_chart_description(const SpeedSeries& series);

}  // namespace ks
