#pragma once
// Accepted access codes, held only as salted SHA-256 hashes (in memory from a file, or
// in the database), and the limit on failed attempts that makes guessing them slow.
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ks::collect {

class SqlConnection;

// The salted hash a code is kept as: raw SHA-256 of salt and code.
std::string code_hash(const std::string& salt, const std::string& code);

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

// Why a new code may not be stored (empty, too short, too long, or holding control
// characters), or nullopt when it may. Never quotes the code.
std::optional<std::string> new_code_problem(const std::string& code);
constexpr std::size_t kMinCodeLength = 12;  // characters
constexpr std::size_t kMaxCodeLength = 256;

struct StoredCode {
  std::int64_t id = 0;
  double created_at = 0;
  std::string label;
  std::optional<double> revoked_at;
};

enum class RevokeOutcome { revoked, already_revoked, unknown };

// Codes kept in the collection database, each as a hash with a salt of its own, so the
// database never holds a code. Every instance reads them afresh for each check, so a
// code added or revoked anywhere counts from the next request on.
class StoredCodes {
 public:
  explicit StoredCodes(SqlConnection& sql) : sql_(sql) {}
  // The new code's id; nullopt when an unrevoked code already equals it.
  std::optional<std::int64_t> add(const std::string& code, const std::string& label, double now);
  RevokeOutcome revoke(std::int64_t id, double now);
  std::vector<StoredCode> list();
  // True when the code equals an unrevoked stored code. Every unrevoked hash is compared,
  // each in constant time.
  bool accepts(const std::string& code);
  bool any_unrevoked();

 private:
  std::optional<std::int64_t> matching(const std::string& code);
  SqlConnection& sql_;
};

}  // namespace ks::collect
