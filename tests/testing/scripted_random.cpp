/*
 * Implements the scripted Random. Each draw increases draws, then pops the next value from the
 * queue for its kind, or gives a fixed default once that queue is empty. Scripted values are
 * limited to the range asked for.
 */
#include "testing/scripted_random.hpp"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace ks {

double ScriptedRandom::roll() {
  ++draws;
  if (rolls.empty()) return 0.0;
  const double r = rolls.front();
  rolls.pop_front();
  return r;
}

std::size_t ScriptedRandom::index(std::size_t n) {
  ++draws;
  // An empty choice throws before any queued value is used.
  if (n == 0) throw std::invalid_argument("choice from an empty list");
  if (indices.empty()) return 0;
  const auto i = indices.front();
  indices.pop_front();
  // For example, a scripted 7 with n of 3 gives 2.
  return std::min(i, n - 1);
}

long long ScriptedRandom::integer(long long lo, long long hi) {
  ++draws;
  if (integers.empty()) return lo;
  const auto v = integers.front();
  integers.pop_front();
  // For example, lo 1, hi 3 and a scripted 9 give 3.
  return std::clamp(v, lo, hi);
}

std::size_t ScriptedRandom::weighted_index(const std::vector<double>& w) {
  ++draws;
  weight_calls.push_back(w);
  if (weighted.empty()) return 0;
  const auto i = weighted.front();
  weighted.pop_front();
  return std::min(i, w.size() - 1);
}

std::vector<std::size_t> ScriptedRandom::sample(std::size_t n, std::size_t k) {
  ++draws;
  // A scripted sample is returned as it is, without being checked against n or k.
  if (!samples.empty()) {
    auto s = samples.front();
    samples.pop_front();
    return s;
  }
  std::vector<std::size_t> out;
  // By default the first min(n, k) indices are returned: n 2 and k 5 give {0, 1}.
  for (std::size_t i = 0; i < std::min(n, k); ++i) out.push_back(i);
  return out;
}

std::string ScriptedRandom::uuid4() {
  // The uuid comes from a counter, starting at 1, and is not counted in draws.
  ++uuid_counter_;
  return format_uuid4(0, static_cast<std::uint64_t>(uuid_counter_));
}

}  // namespace ks
