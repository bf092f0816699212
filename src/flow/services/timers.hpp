#pragma once
// One-shot callbacks on the event loop, each cancellable by the id it was started with.
// The ui runs them on real timers; ClockTimers runs them on a clock's time, for the
// simulated typist and the tests.
#include <cstddef>
#include <functional>
#include <vector>

#include "support/clock.hpp"

namespace ks {

class Timers {
 public:
  using Id = long long;
  virtual ~Timers() = default;
  virtual Id start_timer(int ms, std::function<void()> callback) = 0;
  // Harmless for a timer that has already fired or was cancelled.
  virtual void cancel_timer(Id id) = 0;
};

class ClockTimers final : public Timers {
 public:
  explicit ClockTimers(Clock& clock) : clock_(clock) {}

  Id start_timer(int ms, std::function<void()> callback) override;
  void cancel_timer(Id id) override;
  // Fires every timer due by the clock's time now, earliest first (ties in start order),
  // including timers that the callbacks start and that are due as well.
  void run_due();
  std::size_t pending() const { return timers_.size(); }

 private:
  struct Pending {
    Id id;
    double due;
    std::function<void()> callback;
  };
  Clock& clock_;
  std::vector<Pending> timers_;
  Id next_id_ = 1;
};

}  // namespace ks
