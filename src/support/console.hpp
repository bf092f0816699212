#pragma once
// Redirecting std::cout for a while: the lesson logic prints a block per key and per
// sentence, which runs without a window (simulation, benchmarks, tests) silence or
// capture.
#include <iostream>
#include <streambuf>

namespace ks {

// Sends std::cout to `target` while alive, then puts the old buffer back.
class ConsoleRedirect {
 public:
  explicit ConsoleRedirect(std::streambuf* target) : old_(std::cout.rdbuf(target)) {}
  ~ConsoleRedirect() { std::cout.rdbuf(old_); }
  ConsoleRedirect(const ConsoleRedirect&) = delete;
  ConsoleRedirect& operator=(const ConsoleRedirect&) = delete;

 private:
  std::streambuf* old_;
};

// Drops what is printed on std::cout while alive: nothing is kept or written, so a
// long run does not pile up its console text.
class SilentConsole {
 private:
  class Discard final : public std::streambuf {
   protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  };
  Discard discard_;
  ConsoleRedirect redirect_{&discard_};
};

}  // namespace ks
