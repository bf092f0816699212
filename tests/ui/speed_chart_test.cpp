// The speed chart read as a typist and a screen reader meet it: points in order, each
// day named once along the bottom, and a sentence that says what is drawn.
#include "ui/speed_chart.hpp"

#include <gtest/gtest.h>

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <cstdlib>
#include <memory>
#include <set>

namespace ks {
namespace {

// Day names come from the local time: the test fixes the zone.
struct UtcZone {
  std::string old = std::getenv("TZ") ? std::getenv("TZ") : "";
  bool had = std::getenv("TZ") != nullptr;
  UtcZone() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  ~UtcZone() {
    if (had)
      ::setenv("TZ", old.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
};

// `per_day` sessions a day from noon on 15 November 2023, a minute apart, at
// 30 + 5 x day + (session % 3) words per minute.
std::vector<ProgressSession> sessions(int days, int per_day) {
  std::vector<ProgressSession> out;
  for (int d = 0; d < days; ++d)
    for (int i = 0; i < per_day; ++i) {
      ProgressSession s;
      s.timestamp = 1700049600.0 + d * 86400.0 + i * 60.0;
      s.wpm = 30.0 + 5.0 * d + i % 3;
      out.push_back(s);
    }
  return out;
}

TEST(SpeedChart, DaysAreNamedOnceAndTheDescriptionSaysWhatIsDrawn) {
  UtcZone utc;
  struct Case {
    int days, per_day;
    std::vector<std::string> labels;  // empty: only checked to be few and distinct
    std::string description;
  };
  const std::vector<Case> cases = {
      {3,
       14,
       {"Nov 15", "Nov 16", "Nov 17"},
       "42 sessions over 3 days, 30 to 42 WPM, last 10 average 41"},
      // A busy single day is drawn session by session, not as one dot.
      {1, 70, {"Nov 15"}, "70 sessions over 1 day, 30 to 32 WPM, last 10 average 31"},
      {1, 1, {"Nov 15"}, "1 session over 1 day, 30 WPM, last 10 average 30"},
      {40,
       2,
       {},
       "80 sessions over 40 days, 31 to 226 WPM (each day's mean), last 10 days' "
       "average 203"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    const auto all = sessions(c.days, c.per_day);
    const SpeedSeries series = build_speed_series(all);
    std::unique_ptr<QWidget> widget(make_speed_chart(series));
    auto* view = qobject_cast<QChartView*>(widget.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->accessibleDescription().toStdString(), c.description);
    const auto axes = view->chart()->axes(Qt::Horizontal);
    ASSERT_EQ(axes.size(), 1);
    auto* axis = qobject_cast<QCategoryAxis*>(axes[0]);
    ASSERT_NE(axis, nullptr);
    const QStringList labels = axis->categoriesLabels();
    std::vector<std::string> shown;
    for (const QString& l : labels) shown.push_back(l.toStdString());
    if (!c.labels.empty()) {
      EXPECT_EQ(shown, c.labels);
    }
    EXPECT_LE(labels.size(), static_cast<qsizetype>(SPEED_DAY_LABELS));
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), shown.size());
    // Every point lies inside the axis, one unit apart.
    EXPECT_DOUBLE_EQ(axis->min(), 0.5);
    EXPECT_DOUBLE_EQ(axis->max(), static_cast<double>(series.points.size()) + 0.5);
  }
}

}  // namespace
}  // namespace ks
