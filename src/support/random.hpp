#pragma once
// Randomness is injected: production draws from a seeded generator; the tests script each
// draw with their own Random.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace ks {

class Random {
 public:
  virtual ~Random() = default;
  virtual double roll() = 0;                                  // uniform in [0, 1)
  virtual std::size_t index(std::size_t n) = 0;               // uniform in [0, n); n > 0
  virtual long long integer(long long lo, long long hi) = 0;  // uniform in [lo, hi]
  // Index drawn in proportion to the weights (non-negative, positive sum).
  virtual std::size_t weighted_index(const std::vector<double>& weights) = 0;
  // k distinct indices of [0, n) in random order (k <= n).
  virtual std::vector<std::size_t> sample(std::size_t n, std::size_t k) = 0;
  virtual std::string uuid4() = 0;  // 36 lower-case characters with hyphens

  template <class T>
  const T& choice(const std::vector<T>& items) {
    return items[index(items.size())];
  }
};

class SeededRandom final : public Random {
 public:
  explicit SeededRandom(std::uint64_t seed);
  SeededRandom();  // seeded from the system's entropy source
  double roll() override;
  std::size_t index(std::size_t n) override;
  long long integer(long long lo, long long hi) override;
  std::size_t weighted_index(const std::vector<double>& weights) override;
  std::vector<std::size_t> sample(std::size_t n, std::size_t k) override;
  std::string uuid4() override;

 private:
  std::mt19937_64 gen_;
};

std::string format_uuid4(std::uint64_t hi, std::uint64_t lo);

}  // namespace ks
