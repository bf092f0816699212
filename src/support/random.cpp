/*
 * Draws random numbers from one generator, seeded from a given number for repeatable runs or from
 * std::random_device otherwise. Every draw advances that same generator, so under a fixed seed the
 * order of calls fixes every result.
 */
#include "support/random.hpp"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <stdexcept>

namespace ks {

std::string format_uuid4(std::uint64_t hi, std::uint64_t lo) {
  hi = (hi & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;  // version 4
  lo = (lo & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;  // RFC 4122 variant
  char buf[37];
  // 36 characters of the 8-4-4-4-12 layout plus the terminating NUL.
  std::snprintf(buf, sizeof buf, "%08llx-%04llx-%04llx-%04llx-%012llx",
                static_cast<unsigned long long>(hi >> 32),
                static_cast<unsigned long long>((hi >> 16) & 0xFFFF),
                static_cast<unsigned long long>(hi & 0xFFFF),
                static_cast<unsigned long long>(lo >> 48),
                static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFULL));
  return buf;
}

SeededRandom::SeededRandom(std::uint64_t seed) : gen_(seed) {}

SeededRandom::SeededRandom() {
  std::random_device rd;
  std::seed_seq seq{rd(), rd(), rd(), rd()};
  gen_.seed(seq);
}

// For a 64-bit draw this keeps the top 53 bits, scaled into [0, 1) as an exact multiple of 2^-53.
double SeededRandom::roll() { return static_cast<double>(gen_() >> 11) * 0x1.0p-53; }

std::size_t SeededRandom::index(std::size_t n) {
  if (n == 0) throw std::invalid_argument("choice from an empty list");
  return std::uniform_int_distribution<std::size_t>(0, n - 1)(gen_);
}

long long SeededRandom::integer(long long lo, long long hi) {
  return std::uniform_int_distribution<long long>(lo, hi)(gen_);
}

std::size_t SeededRandom::weighted_index(const std::vector<double>& weights) {
  const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
  if (weights.empty() || !(total > 0)) throw std::invalid_argument("weighted draw without weight");
  // Picks the first positive weight whose running sum passes the target: weights {1, 0, 3}, roll
  // 0.3 gives target 1.2, sums 1, 1, 4, so index 2.
  const double target = roll() * total;
  double acc = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    acc += weights[i];
    if (target < acc && weights[i] > 0) return i;
  }
  // Rounding in the running sum can leave the target at or above the last sum; the last positive
  // weight takes it then.
  for (std::size_t i = weights.size(); i-- > 0;)
    if (weights[i] > 0) return i;
  return weights.size() - 1;
}

std::vector<std::size_t> SeededRandom::sample(std::size_t n, std::size_t k) {
  std::vector<std::size_t> pool(n);
  std::iota(pool.begin(), pool.end(), 0);
  k = std::min(k, n);
  // A partial Fisher-Yates shuffle: each step swaps a random slot from the n - i still unchosen
  // into slot i, so the first k slots hold k distinct indices in draw order.
  for (std::size_t i = 0; i < k; ++i) std::swap(pool[i], pool[i + index(n - i)]);
  pool.resize(k);
  return pool;
}

std::string SeededRandom::uuid4() { return format_uuid4(gen_(), gen_()); }

}  // namespace ks
