/*
 * Describes the exception being handled by rethrowing it: a std::exception gives its demangled
 * dynamic type and its what() text, and any other exception gives only its type, read through the
 * C++ ABI, with an empty message. The traceback text is built in a fixed order: a header line, a
 * line naming the event or command where the exception was caught, the demangled call stack from
 * backtrace, and finally "type: message".
 */
#include "ui/error_report.hpp"

#include <cxxabi.h>
#include <execinfo.h>

#include <QEvent>
#include <QMetaEnum>
#include <QObject>
#include <cstdlib>
#include <exception>
#include <memory>
#include <sstream>
#include <typeinfo>

namespace ks {
namespace {

// If the demangler fails (status not 0 or a null result) the raw name comes back unchanged; the
// unique_ptr frees the demangler's malloc'd buffer.
std::string demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                             std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(name);
}

// "lib.so(_ZN3foo3barEv+0x12) [0x...]" -> "lib.so(foo::bar()+0x12) [0x...]"
std::string readable_frame(const std::string& frame) {
  const auto open = frame.find('(');
  const auto plus = frame.find('+', open == std::string::npos ? 0 : open);
  // A frame without "(" or "+", or with nothing between them (an address-only frame such as
  // "lib.so(+0x12)"), is returned as it is.
  if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return frame;
  const std::string mangled = frame.substr(open + 1, plus - open - 1);
  return frame.substr(0, open + 1) + demangle(mangled.c_str()) + frame.substr(plus);
}

std::string call_stack() {
  void* frames[64];
  const int count = backtrace(frames, 64);
  std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, count), std::free);
  std::ostringstream out;
  // Starts at 1, which leaves out call_stack's own frame; if backtrace_symbols returns null, the
  // stack part is empty.
  for (int i = 1; symbols && i < count; ++i) {
    out << "  #" << i << " " << readable_frame(symbols.get()[i]) << "\n";
  }
  return out.str();
}

std::string delivery(const QObject* receiver, const QEvent* event) {
  if (!receiver) return "";
  std::ostringstream out;
  if (event) {
    // valueToKey gives null for a type number that has no enum name, so the bare number is printed
    // instead.
    const char* type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
    out << "  while delivering " << (type ? type : std::to_string(event->type()).c_str()) << " to ";
  } else {
    out << "  in a command of ";
  }
  out << receiver->metaObject()->className();
  if (!receiver->objectName().isEmpty()) {
    out << " \"" << receiver->objectName().toStdString() << "\"";
  }
  out << "\n";
  return out.str();
}

}  // namespace

ErrorReport describe_current_exception(const QObject* receiver, const QEvent* event) {
  ErrorReport report;
  try {
    // Rethrowing the exception in flight is what lets the catch clauses below inspect it, which is
    // why this must run inside a catch block.
    throw;
  } catch (const std::exception& e) {
    report.exception_type = demangle(typeid(e).name());
    report.exception_message = e.what();
  } catch (...) {
    const std::type_info* type = abi::__cxa_current_exception_type();
    report.exception_type = type ? demangle(type->name()) : "unknown exception";
  }
  report.traceback = "Traceback (most recent call last):\n" + delivery(receiver, event) +
                     call_stack() + report.exception_type + ": " + report.exception_message;
  return report;
}

}  // namespace ks
