#pragma once
// The application object. An exception that escapes any event handler, button command
// or timer is caught at delivery and handed to the callback-error hook; the event loop
// goes on and the failed handler is simply cut short.
#include <QApplication>
#include <functional>

#include "ui/error_report.hpp"

namespace ks {

class KeyStaveApplication : public QApplication {
  Q_OBJECT

 public:
  using ErrorHook = std::function<void(const ErrorReport&)>;

  KeyStaveApplication(int& argc, char** argv);

  void set_callback_error_hook(ErrorHook hook) { hook_ = std::move(hook); }
  bool notify(QObject* receiver, QEvent* event) override;

  static KeyStaveApplication* instance();

 private:
  ErrorHook hook_;
};

}  // namespace ks
