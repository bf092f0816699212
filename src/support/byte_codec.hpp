#pragma once
// A compact binary form for states kept between runs: fixed-width little-endian
// integers, doubles by their bits (so a value reads back exactly, NaN included) and
// length-prefixed strings. A reader that runs short or is left with bytes over
// reports failure instead of guessing.
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace ks {

class ByteWriter {
 public:
  void u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  void i64(std::int64_t v) { u64(static_cast<std::uint64_t>(v)); }
  void f64(double v) { u64(std::bit_cast<std::uint64_t>(v)); }
  void flag(bool v) { out_.push_back(v ? '\1' : '\0'); }
  void byte(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void text(std::string_view s) {
    u64(s.size());
    out_.append(s);
  }
  // A value that may be absent: a flag, then the value (a default when absent), so
  // every state of one type has the same layout.
  void maybe_f64(const std::optional<double>& v) {
    flag(v.has_value());
    f64(v.value_or(0.0));
  }
  void maybe_text(const std::optional<std::string>& v) {
    flag(v.has_value());
    text(v.value_or(""));
  }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

// Every read gives a value; once one runs short, ok() is false for good and the
// values read are meaningless.
class ByteReader {
 public:
  explicit ByteReader(std::string_view in) : in_(in) {}
  std::uint64_t u64() {
    if (!need(8)) return 0;
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
      v |= static_cast<std::uint64_t>(static_cast<unsigned char>(in_[pos_ + i])) << (8 * i);
    pos_ += 8;
    return v;
  }
  std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
  double f64() { return std::bit_cast<double>(u64()); }
  bool flag() {
    const std::uint8_t b = byte();
    if (b > 1) ok_ = false;
    return b == 1;
  }
  std::uint8_t byte() {
    if (!need(1)) return 0;
    return static_cast<std::uint8_t>(in_[pos_++]);
  }
  std::string text() {
    const std::uint64_t n = u64();
    if (!need(n)) return {};
    std::string s(in_.substr(pos_, n));
    pos_ += n;
    return s;
  }
  std::optional<double> maybe_f64() {
    const bool has = flag();
    const double v = f64();
    return has ? std::optional<double>(v) : std::nullopt;
  }
  std::optional<std::string> maybe_text() {
    const bool has = flag();
    std::string v = text();
    return has ? std::optional<std::string>(std::move(v)) : std::nullopt;
  }
  // A count of items of at least `min_bytes` each: one the rest cannot hold fails,
  // so a damaged count never asks for gigabytes.
  std::uint64_t count(std::uint64_t min_bytes) {
    const std::uint64_t n = u64();
    if (min_bytes > 0 && n > (in_.size() - pos_) / min_bytes) ok_ = false;
    return ok_ ? n : 0;
  }
  bool ok() const { return ok_; }
  // Every byte read and none left over.
  bool finished() const { return ok_ && pos_ == in_.size(); }

 private:
  bool need(std::uint64_t n) {
    if (!ok_ || n > in_.size() - pos_) ok_ = false;
    return ok_;
  }
  std::string_view in_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace ks
