#pragma once
// The application object. An exception that escapes an event handler is caught at
// delivery (connected commands catch their own, see guarded.hpp) and handed to the
// callback-error hook; the event loop goes on and the failed handler is simply cut short.
// It also carries the keyboard and wheel rules of every window (ui/input_rules.hpp).
#include <QApplication>
#include <functional>
#include <iostream>

#include "ui/error_report.hpp"

namespace ks {

class KeyStaveApplication : public QApplication {
  Q_OBJECT

 public:
  using ErrorHook = std::function<void(const ErrorReport&)>;

  // Reports without a hook, and what goes wrong while reporting, are printed on `console`.
  KeyStaveApplication(int& argc, char** argv, std::ostream& console = std::cout);
  std::ostream& console() const { return console_; }

  void set_callback_error_hook(ErrorHook hook) { hook_ = std::move(hook); }
  bool notify(QObject* receiver, QEvent* event) override;
  // Hands a report to the hook, or prints it when there is none; never throws.
  void report(const ErrorReport& report) noexcept;

  static KeyStaveApplication* instance();

 private:
  ErrorHook hook_;
  std::ostream& console_;
};

}  // namespace ks
