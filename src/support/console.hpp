#pragma once
// Consoles for runs without a window. The lesson logic prints a block per key and per
// sentence on the stream it is given; simulations, benchmarks and tests of other
// things give it a DiscardConsole, so a long run does not pile up its text.
#include <ostream>
#include <streambuf>

namespace ks {

// A stream buffer that keeps nothing.
class DiscardBuffer final : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

class DiscardConsole final : public std::ostream {
 public:
  DiscardConsole() : std::ostream(&discard_) {}

 private:
  DiscardBuffer discard_;
};

}  // namespace ks
