#pragma once
// Accepted access codes, held only as salted SHA-256 hashes, and the limit on failed
// attempts that makes guessing them slow.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ks::collect {

class AccessCodes {
 public:
  AccessCodes() = default;
  explicit AccessCodes(const std::vector<std::string>& codes);
  bool empty() const { return hashes_.empty(); }
  // True when the code is one of the accepted ones. Every stored hash is compared, each
  // in constant time, so the time taken tells nothing about which or how near.
  bool accepts(const std::string& code) const;

 private:
  std::string salt_;
  std::vector<std::string> hashes_;
};

// Failed attempts per key (a client address, a code) within a sliding window; past the
// limit the key is refused until its oldest failure leaves the window.
class FailureLimiter {
 public:
  FailureLimiter(int limit, double window_seconds) : limit_(limit), window_(window_seconds) {}
  // Seconds until the key may try again; 0 when it may now.
  double wait_for(const std::string& key, double now);
  void record_failure(const std::string& key, double now);

 private:
  void forget_old(std::vector<double>& times, double now) const;
  int limit_;
  double window_;
  std::mutex mutex_;
  std::map<std::string, std::vector<double>> failures_;
};

// One code per line; surrounding white space and empty lines are ignored. Throws
// std::runtime_error when the file cannot be read.
std::vector<std::string> load_access_codes(const std::string& file);

}  // namespace ks::collect
