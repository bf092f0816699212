#pragma once
// The lesson logic's one-shot timers on the event loop. Cancelling all of them when the
// window goes makes a pending step harmless: it never runs on a closed window.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <map>

#include "flow/services/timers.hpp"

namespace ks {

class QtTimers final : public Timers {
 public:
  explicit QtTimers(QObject* owner) : owner_(owner) {}
  ~QtTimers() override { cancel_all(); }
  QtTimers(const QtTimers&) = delete;
  QtTimers& operator=(const QtTimers&) = delete;

  Id start_timer(int ms, std::function<void()> callback) override;
  void cancel_timer(Id id) override;
  void cancel_all();
  std::size_t pending() const { return timers_.size(); }

 private:
  QObject* owner_;
  std::map<Id, QPointer<QTimer>> timers_;
  Id next_id_ = 1;
};

}  // namespace ks
