/*
 * Turns an exception that escapes event delivery into a report. notify catches it, and report
 * hands it to the hook or prints it to the console, catching any failure while doing so.
 * report_callback_exception routes other callers' exceptions through the same path.
 */
#include "ui/keystave_application.hpp"

#include <exception>
#include <iostream>

#include "ui/guarded.hpp"
#include "ui/input_rules.hpp"

namespace ks {

KeyStaveApplication::KeyStaveApplication(int& argc, char** argv, std::ostream& console)
    : QApplication(argc, argv), console_(console) {
  install_input_rules(*this);
}

KeyStaveApplication* KeyStaveApplication::instance() {
  return qobject_cast<KeyStaveApplication*>(QCoreApplication::instance());
}

bool KeyStaveApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    report(describe_current_exception(receiver, event));
    // The event counts as unhandled, and the event loop goes on.
    return false;
  }
}

void KeyStaveApplication::report(const ErrorReport& report) noexcept {
  try {
    if (hook_) {
      hook_(report);
    } else {
      console_ << "\nKEYSTAVE INTERFACE ERROR\n" << report.traceback << std::endl;
    }
  } catch (const std::exception& e) {
    // A hook or stream that throws is caught here, which keeps report noexcept.
    console_ << "Could not report an interface error: " << e.what() << std::endl;
  } catch (...) {
    console_ << "Could not report an interface error." << std::endl;
  }
}

void report_callback_exception(const QObject* source) noexcept {
  try {
    const ErrorReport report = describe_current_exception(source, nullptr);
    // Without a KeyStaveApplication instance, the report goes straight to standard output.
    if (auto* application = KeyStaveApplication::instance()) {
      application->report(report);
    } else {
      // Before the application exists there is no console handed in yet.
      std::cout << "\nKEYSTAVE INTERFACE ERROR\n" << report.traceback << std::endl;
    }
  } catch (...) {
    std::cout << "Could not report an interface error." << std::endl;
  }
}

}  // namespace ks
