#pragma once
// Slots connected with `connect` run through guarded(...): an exception stops at the slot
// and goes to the application's callback-error hook, instead of unwinding through Qt's
// signal machinery. The application's notify override stays the last resort for events.
#include <QObject>
#include <QPointer>
#include <utility>

namespace ks {

// Call only inside a catch block; `source` names the widget or timer whose slot failed.
void report_callback_exception(const QObject* source) noexcept;

// Most commands switch screens and so delete the very button that ran them: the source
// is watched, and an error after its deletion is reported without it.
template <class Slot>
auto guarded(const QObject* source, Slot slot) {
  return [source = QPointer<const QObject>(source), slot = std::move(slot)]() mutable {
    try {
      slot();
    } catch (...) {
      report_callback_exception(source.data());
    }
  };
}

}  // namespace ks
