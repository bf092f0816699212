/*
 * Runs the lesson logic's one-shot callbacks on QTimers parented to owner_, each under an
 * increasing Id kept in timers_ until it fires or is cancelled.
 */
#include "ui/qt_timers.hpp"

#include "ui/guarded.hpp"

namespace ks {

Timers::Id QtTimers::start_timer(int ms, std::function<void()> callback) {
  const Id id = next_id_++;
  auto* timer = new QTimer(owner_);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, timer,
                   guarded(timer, [this, id, timer, command = std::move(callback)] {
                     // The entry goes before the command runs, so a command that cancels its own
                     // Id finds nothing.
                     timers_.erase(id);
                     timer->deleteLater();
                     command();
                   }));
  timers_[id] = timer;
  timer->start(ms);
  return id;
}

void QtTimers::cancel_timer(Id id) {
  const auto found = timers_.find(id);
  if (found == timers_.end()) return;
  if (QTimer* timer = found->second) {
    timer->stop();
    timer->deleteLater();
  }
  timers_.erase(found);
}

void QtTimers::cancel_all() {
  while (!timers_.empty()) cancel_timer(timers_.begin()->first);
}

}  // namespace ks
