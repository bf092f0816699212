#pragma once
// Captures what the code under test prints on std::cout while it lives.
#include <iostream>
#include <sstream>
#include <string>

#include "support/console.hpp"

namespace ks::testing {

class ConsoleCapture {
 public:
  std::string text() const { return out_.str(); }

 private:
  std::ostringstream out_;
  ConsoleRedirect redirect_{out_.rdbuf()};
};

}  // namespace ks::testing
