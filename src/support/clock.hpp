#pragma once
// Wall-clock time as seconds since the epoch, injected so tests script it.
#include <string>

namespace ks {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() = 0;
};

class SystemClock final : public Clock {
 public:
  double now() override;
};

// Returns scripted times: each now() gives the current value, then adds the step.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(double start = 1'700'000'000.0, double step = 0.0) : t_(start), step_(step) {}
  double now() override {
    const double t = t_;
    t_ += step_;
    return t;
  }
  void set(double t) { t_ = t; }
  void advance(double seconds) { t_ += seconds; }
  double peek() const { return t_; }

 private:
  double t_;
  double step_;
};

// Local-time text for a time stamp with a strftime pattern ("%Y-%m-%d %H:%M:%S").
std::string format_local_time(double epoch_seconds, const char* pattern);
// Local date "%Y-%m-%d" of a time stamp.
std::string local_date(double epoch_seconds);
// The local time zone's offsets from UTC over every moment whose local date can be
// `day` ("YYYY-MM-DD"), as text: equal for two zones exactly when they put the same
// moments on that date (to the half hour of a change). "" for a day that is no date.
std::string local_zone_rule(const std::string& day);

}  // namespace ks
