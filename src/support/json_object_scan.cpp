/*
 * Scanner walks the text once with a single cursor, descending through object, array and value. It
 * returns false as soon as anything is invalid or left to the full parser. Only members at depth 1
 * go through top_member_value, which records a wanted member's value span, a string's escape flag
 * and an array's entry count. scan_object_fields first resets every field to its bare key, so a
 * wanted key missing from the line reads as empty.
 */
#include "support/json_object_scan.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace ks {
namespace {

// Deeper nesting than this gives up and lets the parser apply its own limit.
constexpr int kMaxDepth = 200;
// A double's largest finite value has 309 integer digits, so a plain number of at most 300
// characters cannot overflow.
constexpr std::size_t kMaxNumberLength = 300;  // shorter numbers without exponent are finite

// 0: plain string byte; 1: quote; 2: backslash; 3: give up (control byte or non-ASCII).
constexpr std::array<std::uint8_t, 256> make_string_classes() {
  std::array<std::uint8_t, 256> t{};
  // Control bytes are invalid inside a string and non-ASCII bytes need UTF-8 checking, so both are
  // left to the parser.
  for (int c = 0; c < 256; ++c) t[c] = (c < 0x20 || c >= 0x80) ? 3 : 0;
  t['"'] = 1;
  t['\\'] = 2;
  return t;
}
constexpr auto kStringClass = make_string_classes();

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

class Scanner {
 public:
  Scanner(std::string_view text, std::span<ScannedField> fields)
      : p_(text.data()), end_(text.data() + text.size()), fields_(fields) {}

  bool top_object() {
    if (!object(1)) return false;
    // Only white space may follow the closing brace of the top object.
    skip_ws();
    return p_ == end_;
  }

 private:
  void skip_ws() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\r' || *p_ == '\n')) ++p_;
  }

  bool expect(char c) {
    skip_ws();
    if (p_ == end_ || *p_ != c) return false;
    ++p_;
    return true;
  }

  // Reads four hex digits after "\u"; -1 when malformed.
  int code_unit() {
    if (end_ - p_ < 4) return -1;
    int v = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = hex_value(p_[i]);
      if (h < 0) return -1;
      v = v * 16 + h;
    }
    p_ += 4;
    return v;
  }

  bool escape() {
    if (p_ == end_) return false;
    const char c = *p_++;
    switch (c) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't':
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    const int unit = code_unit();
    // A low surrogate first, or a high one without a following low escape, is a lone surrogate,
    // which this scanner leaves to the parser.
    if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
    if (unit < 0xD800 || unit > 0xDBFF) return true;
    if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
    p_ += 2;
    const int low = code_unit();
    return low >= 0xDC00 && low <= 0xDFFF;
  }

  // Moves past bytes that need no attention in a string, eight at a time.
  void skip_plain_string_bytes() {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    // On a big-endian machine this loop is skipped and the table loop below does all the work.
    while (std::endian::native == std::endian::little && end_ - p_ >= 8) {
      std::uint64_t v;
      std::memcpy(&v, p_, 8);
      const std::uint64_t quote = v ^ (ones * '"');
      const std::uint64_t backslash = v ^ (ones * '\\');
      // Each term sets a byte's high bit where that byte is a quote, a backslash, below 0x20, or
      // (the plain v term) at least 0x80. Borrows only run upward, so the lowest flagged byte is
      // always a real one, and on little-endian it is the first in memory.
      const std::uint64_t special = ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash) |
                                    ((v - ones * 0x20) & ~v) | v;
      if (const std::uint64_t hits = special & highs) {
        p_ += std::countr_zero(hits) / 8;
        return;
      }
      p_ += 8;
    }
    while (p_ < end_ && kStringClass[static_cast<unsigned char>(*p_)] == 0) ++p_;
  }

  // p_ at the opening quote.
  bool string_token(bool* escaped) {
    ++p_;
    bool any_escape = false;
    for (;;) {
      skip_plain_string_bytes();
      if (p_ == end_) return false;
      switch (kStringClass[static_cast<unsigned char>(*p_)]) {
        case 1:
          ++p_;
          if (escaped) *escaped = any_escape;
          return true;
        case 2:
          ++p_;
          any_escape = true;
          if (!escape()) return false;
          break;
        default:
          return false;
      }
    }
  }

  bool digits() {
    if (p_ == end_ || !is_digit(*p_)) return false;
    while (p_ < end_ && is_digit(*p_)) ++p_;
    return true;
  }

  bool number_token() {
    const char* start = p_;
    if (*p_ == '-') ++p_;
    if (p_ == end_) return false;
    if (*p_ == '0') {
      ++p_;
    } else if (!digits()) {
      return false;
    }
    if (p_ < end_ && *p_ == '.') {
      ++p_;
      if (!digits()) return false;
    }
    bool exponent = false;
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      exponent = true;
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!digits()) return false;
    }
    // The length is checked after the grammar, so a 301-digit integer gives up even though it is
    // valid JSON.
    if (static_cast<std::size_t>(p_ - start) > kMaxNumberLength) return false;
    if (!exponent) return true;
    // The parser refuses numbers that overflow; under- and overflow both go to it.
    double value = 0;
    // from_chars reports result_out_of_range for 1e999 and for 1e-999 alike, so both give up.
    const auto [ptr, ec] = std::from_chars(start, p_, value);
    return ec == std::errc() && ptr == p_;
  }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::string_view(p_, word.size()) != word)
      return false;
    p_ += word.size();
    return true;
  }

  bool value(int depth) {
    skip_ws();
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
        return object(depth + 1);
      case '[':
        return array(depth + 1, nullptr);
      case '"':
        return string_token(nullptr);
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        // NaN, Infinity and -Infinity fail here, so lines holding them go to the parser, which
        // reads them.
        if (*p_ == '-' || is_digit(*p_)) return number_token();
        return false;
    }
  }

  bool array(int depth, std::size_t* count) {
    if (depth > kMaxDepth) return false;
    ++p_;
    std::size_t n = 0;
    skip_ws();
    if (p_ < end_ && *p_ == ']') {
      ++p_;
    } else {
      for (;;) {
        if (!value(depth)) return false;
        ++n;
        skip_ws();
        if (p_ == end_) return false;
        if (*p_ == ']') {
          ++p_;
          break;
        }
        if (*p_ != ',') return false;
        ++p_;
      }
    }
    if (count) *count = n;
    return true;
  }

  ScannedField* wanted(std::string_view key) {
    for (ScannedField& field : fields_)
      if (field.key == key) return &field;
    return nullptr;
  }

  // A top-level member: its value's text is kept when it is wanted.
  bool top_member_value(std::string_view key) {
    skip_ws();
    if (p_ == end_) return false;
    ScannedField* field = wanted(key);
    // An unwanted member is only validated, at depth 1 like any other value.
    if (!field) return value(1);
    const char* start = p_;
    bool escaped = false;
    std::size_t count = 0;
    bool ok = false;
    if (*p_ == '"') {
      ok = string_token(&escaped);
    } else if (*p_ == '[') {
      // Depth 2 matches what value(1) would pass, so a wanted array may nest no deeper than an
      // unwanted one.
      ok = array(2, &count);
    } else {
      ok = value(1);
    }
    if (ok) {
      field->raw = std::string_view(start, static_cast<std::size_t>(p_ - start));
      field->escaped = escaped;
      field->count = count;
    }
    return ok;
  }

  bool member(int depth) {
    skip_ws();
    if (p_ == end_ || *p_ != '"') return false;
    const char* key_start = p_ + 1;
    bool escaped = false;
    if (!string_token(&escaped)) return false;
    // Escaped keys are rare; the parser decodes them.
    if (depth == 1 && escaped) return false;
    // This view stops before the closing quote that string_token just passed. At the top level it
    // is reached only for a key without escapes, so it can be compared directly with the wanted
    // keys.
    const std::string_view key(key_start, static_cast<std::size_t>(p_ - 1 - key_start));
    if (!expect(':')) return false;
    return depth == 1 ? top_member_value(key) : value(depth);
  }

  bool object(int depth) {
    if (depth > kMaxDepth) return false;
    ++p_;
    skip_ws();
    if (p_ < end_ && *p_ == '}') {
      ++p_;
      return true;
    }
    for (;;) {
      if (!member(depth)) return false;
      skip_ws();
      if (p_ == end_) return false;
      if (*p_ == '}') {
        ++p_;
        return true;
      }
      if (*p_ != ',') return false;
      ++p_;
    }
  }

  const char* p_;
  const char* end_;
  std::span<ScannedField> fields_;
};

}  // namespace

bool scan_object_fields(std::string_view text, std::span<ScannedField> fields) {
  for (ScannedField& field : fields) field = ScannedField(field.key);
  // Scanner::object steps over its first byte without looking, so the opening brace must be
  // checked here.
  if (text.empty() || text.front() != '{') return false;
  return Scanner(text, fields).top_object();
}

}  // namespace ks
