#pragma once
// A Random whose draws the test scripts, so every choice the program makes is known.
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "support/random.hpp"

namespace ks {

// Test double: each kind of draw pops its own queue; an empty queue gives the
// default (roll 0.0, index 0, integer lo, weighted index 0, first k indices).
class ScriptedRandom final : public Random {
 public:
  std::deque<double> rolls;
  std::deque<std::size_t> indices;
  std::deque<long long> integers;
  std::deque<std::size_t> weighted;
  std::deque<std::vector<std::size_t>> samples;
  std::vector<std::vector<double>> weight_calls;  // every weighted_index argument, in order
  int draws = 0;

  double roll() override;
  std::size_t index(std::size_t n) override;
  long long integer(long long lo, long long hi) override;
  std::size_t weighted_index(const std::vector<double>& weights) override;
  std::vector<std::size_t> sample(std::size_t n, std::size_t k) override;
  std::string uuid4() override;

 private:
  int uuid_counter_ = 0;
};

}  // namespace ks
