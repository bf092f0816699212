#pragma once
// Captures what the code under test prints on std::cout while it lives.
#include <iostream>
#include <sstream>
#include <string>

namespace ks::testing {

class ConsoleCapture {
 public:
  ConsoleCapture() : old_(std::cout.rdbuf(out_.rdbuf())) {}
  ~ConsoleCapture() { std::cout.rdbuf(old_); }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;
  std::string text() const { return out_.str(); }

 private:
  std::ostringstream out_;
  std::streambuf* old_;
};

}  // namespace ks::testing
