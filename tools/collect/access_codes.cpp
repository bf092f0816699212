/*
 * Keeps accepted access codes only as salted SHA-256 hashes: AccessCodes holds a list from a file
 * under one salt, and StoredCodes keeps rows in the access_codes table, each with a salt of its
 * own. FailureLimiter counts failed attempts per key. Each check compares every hash through
 * same_text and never stops at a match.
 */
#include "access_codes.hpp"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "crypto.hpp"
#include "sql_connection.hpp"
#include "support/text.hpp"

namespace ks::collect {

std::string code_hash(const std::string& salt, const std::string& code) {
  return sha256(salt + code);
}

AccessCodes::AccessCodes(const std::vector<std::string>& codes) : salt_(random_bytes(16)) {
  for (const auto& code : codes) hashes_.push_back(code_hash(salt_, code));
}

bool AccessCodes::accepts(const std::string& code) const {
  const std::string candidate = code_hash(salt_, code);
  bool known = false;
  // same_text comes first in the ||, so it runs for every hash even after a match. Written the
  // other way round, the first match would skip the rest.
  for (const auto& hash : hashes_) known = same_text(candidate, hash) || known;
  return known;
}

void FailureLimiter::forget_old(std::vector<double>& times, double now) const {
  // Drops failures at or before now - window. With a 60-second window and now at 100, a failure at
  // 40 goes and one at 41 stays.
  times.erase(
      std::remove_if(times.begin(), times.end(), [&](double t) { return t <= now - window_; }),
      times.end());
}

double FailureLimiter::wait_for(const std::string& key, double now) {
  std::lock_guard lock(mutex_);
  const auto it = failures_.find(key);
  if (it == failures_.end()) return 0;
  forget_old(it->second, now);
  // A key's entry is erased only here, when the key asks again after all its failures have aged
  // out.
  if (it->second.empty()) {
    failures_.erase(it);
    return 0;
  }
  if (static_cast<int>(it->second.size()) < limit_) return 0;
  // Times are appended in call order, so front() is the oldest. With limit 3, window 60 and
  // failures at 10, 20 and 30, a call at 35 waits 10 + 60 - 35 = 35 seconds.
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

std::optional<std::string> new_code_problem(const std::string& code) {
  if (code.empty()) return "the code is empty";
  std::size_t characters = 0;
  for (const unsigned char c : code) {
    if (c < 0x20 || c == 0x7f)
      return "the code holds control characters (give one code on one line)";
    // Counts UTF-8 characters, not bytes: continuation bytes (10xxxxxx) are skipped, so "é", which
    // is two bytes, counts as one.
    if ((c & 0xc0) != 0x80) ++characters;
  }
  if (characters < kMinCodeLength)
    return "the code is too short: use at least " + std::to_string(kMinCodeLength) + " characters";
  if (characters > kMaxCodeLength)
    return "the code is too long: use at most " + std::to_string(kMaxCodeLength) + " characters";
  return std::nullopt;
}

std::optional<std::int64_t> StoredCodes::matching(const std::string& code) {
  std::optional<std::int64_t> found;
  for (const auto& row :
       sql_.run("SELECT id, salt, hash FROM access_codes WHERE revoked_at IS NULL ORDER BY id")) {
    const bool same =
        same_text(to_hex(code_hash(row.at(1).value_or(""), code)), row.at(2).value_or(""));
    if (same && !found) found = std::stoll(row.at(0).value_or("0"));
  }
  return found;
}

bool StoredCodes::accepts(const std::string& code) { return matching(code).has_value(); }

bool StoredCodes::any_unrevoked() {
  return !sql_.run("SELECT id FROM access_codes WHERE revoked_at IS NULL LIMIT 1").empty();
}

std::optional<std::int64_t> StoredCodes::add(const std::string& code, const std::string& label,
                                             double now) {
  std::optional<std::int64_t> id;
  // One transaction: two adds at once neither take one id nor store one code twice.
  sql_.transaction([&] {
    // Cleared at each run of the body, so only a run that reaches the insert leaves an id.
    id.reset();
    // matching sees only unrevoked codes, so a revoked code may be added again under a new id.
    if (matching(code)) return;
    // MAX also counts revoked rows, so ids are not reused; an empty table gives 1.
    const auto next = sql_.run("SELECT COALESCE(MAX(id), 0) + 1 FROM access_codes");
    id = std::stoll(next.at(0).at(0).value_or("1"));
    const std::string salt = to_hex(random_bytes(16));
    sql_.run(
        "INSERT INTO access_codes (id, salt, hash, label, created_at) VALUES ($1, $2, $3, $4, $5)",
        {*id, salt, to_hex(code_hash(salt, code)), label, now});
  });
  return id;
}

RevokeOutcome StoredCodes::revoke(std::int64_t id, double now) {
  // The update touches only an unrevoked row, and RETURNING shows whether it did. Otherwise the
  // lookup tells an already revoked id from an unknown one.
  if (!sql_.run("UPDATE access_codes SET revoked_at = $2 WHERE id = $1 AND revoked_at IS NULL "
                "RETURNING id",
                {id, now})
           .empty())
    return RevokeOutcome::revoked;
  return sql_.run("SELECT id FROM access_codes WHERE id = $1", {id}).empty()
             ? RevokeOutcome::unknown
             : RevokeOutcome::already_revoked;
}

std::vector<StoredCode> StoredCodes::list() {
  std::vector<StoredCode> out;
  for (const auto& row :
       sql_.run("SELECT id, created_at, label, revoked_at FROM access_codes ORDER BY id")) {
    StoredCode c;
    c.id = std::stoll(row.at(0).value_or("0"));
    c.created_at = std::stod(row.at(1).value_or("0"));
    c.label = row.at(2).value_or("");
    if (row.at(3)) c.revoked_at = std::stod(*row.at(3));
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace ks::collect
