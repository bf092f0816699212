#include "support/json_reindent.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "support/json.hpp"
#include "support/numbers.hpp"

namespace ks {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Bytes that stand for themselves inside a string the writer printed.
constexpr auto kPlain = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x7F; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();

// A cheap fingerprint of a key's text, to skip comparing keys that cannot be equal.
std::uint64_t key_bit(std::string_view key) {
  const auto mix = key.size() * 131 + static_cast<unsigned char>(key[1]) * 31 +
                   static_cast<unsigned char>(key[key.size() - 2]);
  return std::uint64_t{1} << (mix & 63);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;  // the writer spells hex digits in lower case only
}

// A number token the writer would print the same way, decided without converting
// it where that is certain: integers of up to 18 digits always fit and print back
// as they are; a fixed-notation decimal of at most 15 significant digits (DBL_DIG)
// is the shortest text of its double, so it prints back as it is when spelled as
// the writer spells it (no trailing zeros but ".0", fixed notation between 1e-4 and
// 1e16). Everything else is converted and printed to compare.
// `whole` and `fraction` are the digits before and after the point (`fraction` empty
// without one); `exponent` tells whether the token has one.
bool canonical_number(std::string_view token, std::string_view whole, std::string_view fraction,
                      bool exponent) {
  const bool point = !fraction.empty();
  if (!exponent && !point) {
    if (whole.size() <= 18 && token != "-0") return true;
  } else if (!exponent) {
    const bool tidy = fraction == "0" || fraction.back() != '0';
    if (tidy && whole == "0") {
      if (fraction == "0") return true;
      const std::size_t zeros = fraction.find_first_not_of('0');
      if (zeros <= 3 && fraction.size() - zeros <= 15) return true;
    } else if (tidy && whole.size() <= 16 &&
               whole.size() + (fraction == "0" ? 0 : fraction.size()) <= 15) {
      return true;
    }
  }
  // A decimal the reader takes as a double prints as the writer's text of that
  // double; larger integers and numbers out of a double's range keep the full check.
  if ((exponent || point) && token.size() < kFloatTextMax) {
    double x = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), x);
    if (error == std::errc() && end == token.data() + token.size()) {
      char text[kFloatTextMax];
      return std::string_view(text, write_float(text, x)) == token;
    }
  }
  const auto value = loads(token);
  return value && dumps(*value) == token;
}

// True when any of the eight bytes of `w` is not plain: below 0x20, '"', '\\' or
// from 0x7F up. Exact as a whole, so a false answer lets all eight pass at once.
bool has_special_byte(std::uint64_t w) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  constexpr std::uint64_t highs = 0x8080808080808080ULL;
  const auto zero_byte = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
  const std::uint64_t control = (w - ones * 0x20) & ~w & highs;
  return (control | (w & highs) | zero_byte(w ^ (ones * '"')) | zero_byte(w ^ (ones * '\\')) |
          zero_byte(w ^ (ones * 0x7F))) != 0;
}

// The first byte from `i` on that is not plain, or `end`.
const char* skip_plain(const char* i, const char* end) {
#ifdef __SSE2__
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i del = _mm_set1_epi8(0x7F);
  const __m128i space = _mm_set1_epi8(0x20);
  for (; end - i >= 16; i += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(i));
    // Signed, so bytes from 0x80 up count as below the space too.
    const __m128i special =
        _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(b, space), _mm_cmpeq_epi8(b, del)),
                     _mm_or_si128(_mm_cmpeq_epi8(b, quote), _mm_cmpeq_epi8(b, backslash)));
    if (const int mask = _mm_movemask_epi8(special); mask != 0) return i + __builtin_ctz(mask);
  }
#endif
  for (std::uint64_t w; end - i >= 8; i += 8) {
    std::memcpy(&w, i, 8);
    if (has_special_byte(w)) break;
  }
  while (i != end && kPlain[static_cast<unsigned char>(*i)]) ++i;
  return i;
}

// Kept out of line so the copy is the C library's memcpy: inlined where GCC can bound
// the length (an indentation), it becomes `rep movsq`, whose start-up cost on short
// runs took half of the whole re-indenting time.
[[gnu::noinline]] void append_bytes(std::string& out, const char* bytes, std::size_t count) {
  out.append(bytes, count);
}

// The input is copied to the output in runs: scalars, keys and the ": " after them
// stand as they are, and only the places where the layout changes (after an opening
// bracket, at each ", " and before a closing one) write something of their own.
// `copied_` marks where the run not yet written starts.
class Reindenter {
 public:
  Reindenter(std::string& out, std::string_view text, int indent)
      : out_(out), p_(text.data()), end_(text.data() + text.size()), copied_(p_), indent_(indent) {}

  bool run(int level, ReindentTop* top) {
    if (!value(level, top) || p_ != end_) return false;
    flush();
    return true;
  }

 private:
  bool at(char c) const { return p_ != end_ && *p_ == c; }
  bool digit() const { return p_ != end_ && is_digit(*p_); }

  bool take(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::string_view(p_, word.size()) != word)
      return false;
    p_ += word.size();
    return true;
  }

  void flush() {
    if (p_ != copied_) append_bytes(out_, copied_, static_cast<std::size_t>(p_ - copied_));
    copied_ = p_;
  }

  // `mark` (an opening bracket or a comma, or nothing) followed by a line break and
  // the indentation of `level`, in one piece where the width allows.
  void line_break(char mark, int level) {
    static constexpr std::size_t kPadded = 4096;
    static const std::string pads[] = {"{\n" + std::string(kPadded, ' '),
                                       "[\n" + std::string(kPadded, ' '),
                                       ",\n" + std::string(kPadded, ' ')};
    const std::size_t width = static_cast<std::size_t>(indent_) * static_cast<std::size_t>(level);
    if (mark == '\0') {
      if (width < kPadded) {
        append_bytes(out_, pads[0].data() + 1, width + 1);
        return;
      }
    } else if (width < kPadded) {
      const std::string& pad = mark == '{' ? pads[0] : mark == '[' ? pads[1] : pads[2];
      append_bytes(out_, pad.data(), width + 2);
      return;
    } else {
      out_ += mark;
    }
    out_ += '\n';
    out_.append(width, ' ');
  }

  // A string token exactly as the writer prints it: printable ASCII, and escapes only
  // where the writer makes them.
  bool string_token() {
    if (!at('"')) return false;
    const char* i = p_ + 1;
    for (;;) {
      i = skip_plain(i, end_);
      if (i == end_) return false;
      const char c = *i;
      if (c == '"') break;
      if (c != '\\') return false;  // a control character or a byte beyond ASCII
      if (end_ - i < 2) return false;
      const char e = i[1];
      if (e == '"' || e == '\\' || e == 'n' || e == 'r' || e == 't' || e == 'b' || e == 'f') {
        i += 2;
        continue;
      }
      if (e != 'u' || end_ - i < 6) return false;
      unsigned v = 0;
      for (const char* k = i + 2; k < i + 6; ++k) {
        const int h = hex_value(*k);
        if (h < 0) return false;
        v = v * 16 + static_cast<unsigned>(h);
      }
      const bool short_form = v == '\b' || v == '\t' || v == '\n' || v == '\f' || v == '\r';
      if (!((v < 0x20 && !short_form) || v >= 0x7F)) return false;
      i += 6;
    }
    p_ = i + 1;
    return true;
  }

  bool number_token() {
    const char* const start = p_;
    if (at('-')) ++p_;
    const char* const whole = p_;
    if (at('0')) {
      ++p_;
    } else if (digit()) {
      while (digit()) ++p_;
    } else {
      return false;
    }
    const std::string_view whole_digits(whole, static_cast<std::size_t>(p_ - whole));
    std::string_view fraction;
    if (at('.')) {
      const char* const first = ++p_;
      if (!digit()) return false;
      while (digit()) ++p_;
      fraction = std::string_view(first, static_cast<std::size_t>(p_ - first));
    }
    const bool exponent = at('e') || at('E');
    if (exponent) {
      ++p_;
      if (at('+') || at('-')) ++p_;
      if (!digit()) return false;
      while (digit()) ++p_;
    }
    return canonical_number(std::string_view(start, static_cast<std::size_t>(p_ - start)),
                            whole_digits, fraction, exponent);
  }

  bool value(int level, ReindentTop* top) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
        return object(level, top);
      case '[':
        return array(level);
      case '"':
        return string_token();
      case 't':
        return take("true");
      case 'f':
        return take("false");
      case 'n':
        return take("null");
      case 'N':
        return take("NaN");
      case 'I':
        return take("Infinity");
      case '-':
        if (end_ - p_ >= 2 && p_[1] == 'I') return take("-Infinity");
        return number_token();
      default:
        return number_token();
    }
  }

  // After an item or member: true at the closing bracket (taken), or past ", ".
  bool next(char close, bool& closed) {
    closed = at(close);
    if (closed) {
      ++p_;
      return true;
    }
    return take(", ");
  }

  bool array(int level) {
    if (level >= kMaxJsonDepth) return false;  // the writer refuses it; so does the caller
    flush();
    ++p_;
    if (at(']')) {
      ++p_;  // "[]" stands as it is
      return true;
    }
    for (bool first = true, closed = false; !closed; first = false) {
      line_break(first ? '[' : ',', level + 1);
      copied_ = p_;
      if (!value(level + 1, nullptr)) return false;
      flush();
      if (!next(']', closed)) return false;
    }
    line_break('\0', level);
    out_ += ']';
    copied_ = p_;
    return true;
  }

  bool object(int level, ReindentTop* top) {
    if (level >= kMaxJsonDepth) return false;
    flush();
    ++p_;
    if (at('}')) {
      ++p_;  // "{}" stands as it is
      return true;
    }
    const std::size_t first_key = keys_.size();
    std::size_t written = 0;
    std::uint64_t seen = 0;  // key_bit of every key so far, while there are few
    for (bool closed = false; !closed;) {
      const std::size_t mark = out_.size();
      line_break(written == 0 ? '{' : ',', level + 1);
      copied_ = p_;
      const char* const key_start = p_;
      if (!string_token()) return false;
      const std::string_view key(key_start, static_cast<std::size_t>(p_ - key_start));
      if (!take(": ")) return false;
      if (keys_.size() - first_key < kFewKeys) {
        const std::uint64_t bit = key_bit(key);
        const auto begin = keys_.begin() + static_cast<std::ptrdiff_t>(first_key);
        if ((seen & bit) != 0 && std::find(begin, keys_.end(), key) != keys_.end()) return false;
        seen |= bit;
      }
      keys_.push_back(key);
      const char* const value_start = p_;
      if (!(at('"') ? string_token() : value(level + 1, nullptr))) return false;
      if (top) {
        const std::string_view bare = key.substr(1, key.size() - 2);
        if (!top->capture_key.empty() && bare == top->capture_key) {
          top->captured = std::string_view(value_start, static_cast<std::size_t>(p_ - value_start));
          top->captured_found = true;
        }
        if (!top->drop_key.empty() && bare == top->drop_key) {
          out_.resize(mark);
          copied_ = p_;
          if (!next('}', closed)) return false;
          continue;
        }
      }
      flush();
      ++written;
      if (!next('}', closed)) return false;
    }
    if (keys_.size() - first_key > kFewKeys && !distinct_keys(first_key)) return false;
    keys_.resize(first_key);
    copied_ = p_;
    if (written == 0) {
      out_ += "{}";
      return true;
    }
    line_break('\0', level);
    out_ += '}';
    return true;
  }

  // A parse keeps one member of a repeated key, so such a text does not print back as
  // it stands. Raw texts are compared: each text has only one spelling in this form.
  // The first kFewKeys keys of an object are checked as they come, the rest of a
  // larger object all at once at its end.
  static constexpr std::size_t kFewKeys = 24;

  bool distinct_keys(std::size_t first) {
    const auto begin = keys_.begin() + static_cast<std::ptrdiff_t>(first);
    sorted_.assign(begin, keys_.end());
    std::sort(sorted_.begin(), sorted_.end());
    return std::adjacent_find(sorted_.begin(), sorted_.end()) == sorted_.end();
  }

  std::string& out_;
  const char* p_;
  const char* const end_;
  const char* copied_;
  int indent_;
  std::vector<std::string_view> keys_;  // the keys of the objects being read, outermost first
  std::vector<std::string_view> sorted_;
};

}  // namespace

bool reindent_compact_json(std::string& out, std::string_view text, int indent, int level,
                           ReindentTop* top) {
  const std::size_t mark = out.size();
  if (top) {
    top->captured = {};
    top->captured_found = false;
  }
  if (Reindenter(out, text, indent < 0 ? 0 : indent).run(level, top)) return true;
  out.resize(mark);
  return false;
}

}  // namespace ks
