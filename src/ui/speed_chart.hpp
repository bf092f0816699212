#pragma once
// Speed over time as a line chart: words per minute per point, its moving average
// and the clean-completion rate (right axis, percent), dates along the bottom.
#include <QWidget>

#include "records/progress_figures.hpp"

namespace ks {

// The series must have at least one point.
QWidget* make_speed_chart(const SpeedSeries& series);

}  // namespace ks
