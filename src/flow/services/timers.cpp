/*
 * Keeps pending timers in a vector, which stays in start order, with ids from a counter. run_due
 * repeatedly picks the earliest timer that is due.
 */
#include "flow/services/timers.hpp"

#include <algorithm>

namespace ks {

Timers::Id ClockTimers::start_timer(int ms, std::function<void()> callback) {
  const Id id = next_id_++;
  // The due time is in clock seconds: a 250 ms timer started at 10.0 is due at 10.25.
  timers_.push_back({id, clock_.now() + ms / 1000.0, std::move(callback)});
  return id;
}

void ClockTimers::cancel_timer(Id id) {
  std::erase_if(timers_, [id](const Pending& p) { return p.id == id; });
}

void ClockTimers::run_due() {
  const double now = clock_.now();
  for (;;) {
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
      if (it->due <= now && (next == timers_.end() || it->due < next->due)) next = it;
    if (next == timers_.end()) return;
    // The entry is erased before the call, so callbacks may start or cancel timers. `now` is
    // fixed, so new timers fire only if due by it.
    const std::function<void()> callback = std::move(next->callback);
    timers_.erase(next);
    callback();
  }
}

}  // namespace ks
