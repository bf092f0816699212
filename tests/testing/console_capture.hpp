#pragma once
// Consoles for the code under test: one that keeps the lines it is given, and one
// that drops them for calls whose lines a test does not read.
#include <ostream>
#include <sstream>
#include <string>

#include "support/console.hpp"

namespace ks::testing {

class ConsoleCapture : public std::ostringstream {
 public:
  std::string text() const { return str(); }
};

inline std::ostream& quiet_console() {
  static DiscardConsole console;
  return console;
}

}  // namespace ks::testing
