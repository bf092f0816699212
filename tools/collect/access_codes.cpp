#include "access_codes.hpp"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "crypto.hpp"
#include "support/text.hpp"

namespace ks::collect {

AccessCodes::AccessCodes(const std::vector<std::string>& codes) : salt_(random_bytes(16)) {
  for (const auto& code : codes) hashes_.push_back(sha256(salt_ + code));
}

bool AccessCodes::accepts(const std::string& code) const {
  const std::string candidate = sha256(salt_ + code);
  bool known = false;
  for (const auto& hash : hashes_) known = same_text(candidate, hash) || known;
  return known;
}

void FailureLimiter::forget_old(std::vector<double>& times, double now) const {
  times.erase(
      std::remove_if(times.begin(), times.end(), [&](double t) { return t <= now - window_; }),
      times.end());
}

double FailureLimiter::wait_for(const std::string& key, double now) {
  std::lock_guard lock(mutex_);
  const auto it = failures_.find(key);
  if (it == failures_.end()) return 0;
  forget_old(it->second, now);
  if (it->second.empty()) {
    failures_.erase(it);
    return 0;
  }
  if (static_cast<int>(it->second.size()) < limit_) return 0;
  return it->second.front() + window_ - now;
}

void FailureLimiter::record_failure(const std::string& key, double now) {
  std::lock_guard lock(mutex_);
  auto& times = failures_[key];
  forget_old(times, now);
  times.push_back(now);
  // A key past its limit is refused before it is counted, so the list stays short.
  if (static_cast<int>(times.size()) > limit_) times.erase(times.begin());
}

std::vector<std::string> load_access_codes(const std::string& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read access codes: " + file);
  std::vector<std::string> codes;
  std::string line;
  while (std::getline(in, line)) {
    std::string code = strip(line);
    if (!code.empty()) codes.push_back(std::move(code));
  }
  return codes;
}

}  // namespace ks::collect
