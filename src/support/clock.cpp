#include "support/clock.hpp"

#include <chrono>
#include <cmath>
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

}  // namespace ks
