#include "support/clock.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace ks {

double SystemClock::now() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::string format_local_time(double epoch_seconds, const char* pattern) {
  const auto t = static_cast<std::time_t>(std::floor(epoch_seconds));
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[256];
  const std::size_t n = std::strftime(buf, sizeof buf, pattern, &tm);
  return std::string(buf, n);
}

std::string local_date(double epoch_seconds) {
  return format_local_time(epoch_seconds, "%Y-%m-%d");
}

std::string local_zone_rule(const std::string& day) {
  int y = 0;
  unsigned m = 0, d = 0;
  char over = 0;
  if (std::sscanf(day.c_str(), "%d-%u-%u%c", &y, &m, &d, &over) != 3) return "";
  using namespace std::chrono;
  const year_month_day date{year{y}, month{m}, std::chrono::day{d}};
  if (!date.ok()) return "";
  // The day's midnight read as UTC; local time is UTC plus an offset of at most 14
  // hours either way, so these are all the moments that can fall on the day.
  const auto midnight = static_cast<std::time_t>(sys_days(date).time_since_epoch().count()) * 86400;
  constexpr std::time_t kReach = 14 * 3600, kStep = 1800;
  std::string rule;
  long last = 0;
  for (std::time_t t = midnight - kReach; t <= midnight + 86400 + kReach; t += kStep) {
    std::tm tm{};
    localtime_r(&t, &tm);
    if (rule.empty() || tm.tm_gmtoff != last)
      rule += std::to_string(t - midnight) + '=' + std::to_string(tm.tm_gmtoff) + ';';
    last = tm.tm_gmtoff;
  }
  return rule;
}

}  // namespace ks
