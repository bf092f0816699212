#pragma once
// Describes the exception being handled for the error log: its type, its message and
// a report of where it was caught (the event being delivered and the call stack).
#include <string>

class QObject;
class QEvent;

namespace ks {

struct ErrorReport {
  std::string exception_type;
  std::string exception_message;
  std::string traceback;
};

// Call only inside a catch block. receiver and event may be null; a receiver without an
// event is the object whose connected command failed.
ErrorReport describe_current_exception(const QObject* receiver, const QEvent* event);

}  // namespace ks
