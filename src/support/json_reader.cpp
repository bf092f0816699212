// The one JSON reader. It reads what CPython's json.loads reads, so every file the
// program (or a Python tool) wrote reads back: NaN, Infinity and -Infinity, numbers
// too large for a double (as infinity), lone surrogate escapes (kept as three-byte
// sequences that the writer escapes again). It refuses what json.loads refuses,
// among them a leading byte-order mark, and it refuses values nested deeper than
// kMaxJsonDepth, so a hostile line cannot exhaust the stack here or in any code that
// walks the value afterwards. A refusal is explained in json.loads's words ("Expecting
// ',' delimiter: line 1 column 9 (char 8)"), which is what a reader of a report expects.
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "support/json.hpp"

namespace ks {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void append_code_point(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {  // surrogates too: a lone one is kept as it was written
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Length of the well-formed UTF-8 sequence at p (raw surrogates are not), 0 if none.
std::size_t utf8_sequence(const unsigned char* p, const unsigned char* end) {
  const std::size_t left = static_cast<std::size_t>(end - p);
  const unsigned char b = p[0];
  auto cont = [&](std::size_t i) { return i < left && (p[i] & 0xC0) == 0x80; };
  if (b >= 0xC2 && b <= 0xDF) return cont(1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (b == 0xE0 && p[1] < 0xA0) return 0;
    if (b == 0xED && p[1] >= 0xA0) return 0;
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if (b == 0xF0 && p[1] < 0x90) return 0;
    if (b == 0xF4 && p[1] >= 0x90) return 0;
    return 4;
  }
  return 0;
}

class Reader {
 public:
  explicit Reader(std::string_view text)
      : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

  bool document(Json& out) {
    if (std::string_view(begin_, static_cast<std::size_t>(end_ - begin_)).starts_with(kBom))
      return fail("Unexpected UTF-8 BOM (decode using utf-8-sig)", begin_);
    skip_ws();
    if (!value(out, 0)) return false;
    skip_ws();
    return p_ == end_ || fail("Extra data");
  }

  // The first refusal: what was expected and where, as json.loads reports it.
  std::string refusal() const {
    if (!problem_) return {};
    std::size_t line = 1, column = 1, chars = 0;
    for (const char* q = begin_; q < problem_at_; ++q) {
      if ((static_cast<unsigned char>(*q) & 0xC0) == 0x80) continue;  // inside a character
      ++chars;
      ++column;
      if (*q == '\n') {
        ++line;
        column = 1;
      }
    }
    return std::string(problem_) + ": line " + std::to_string(line) + " column " +
           std::to_string(column) + " (char " + std::to_string(chars) + ")";
  }

 private:
  static constexpr std::string_view kBom = "\xEF\xBB\xBF";

  // Keeps the innermost failure only; the callers it unwinds through add nothing.
  bool fail(const char* problem, const char* at = nullptr) {
    if (!problem_) {
      problem_ = problem;
      problem_at_ = at ? at : p_;
    }
    return false;
  }

  void skip_ws() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }

  bool word(std::string_view w) {
    if (static_cast<std::size_t>(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w)
      return false;
    p_ += w.size();
    return true;
  }

  bool value(Json& out, int depth) {
    if (p_ == end_) return fail("Expecting value");
    switch (*p_) {
      case '{':
        return object(out, depth + 1);
      case '[':
        return array(out, depth + 1);
      case '"': {
        std::string s;
        if (!string(s)) return false;
        out = std::move(s);
        return true;
      }
      case 't':
        out = true;
        return word("true") || fail("Expecting value");
      case 'f':
        out = false;
        return word("false") || fail("Expecting value");
      case 'n':
        out = nullptr;
        return word("null") || fail("Expecting value");
      case 'N':
        out = std::numeric_limits<double>::quiet_NaN();
        return word("NaN") || fail("Expecting value");
      case 'I':
        out = std::numeric_limits<double>::infinity();
        return word("Infinity") || fail("Expecting value");
      default:
        return number(out);
    }
  }

  bool array(Json& out, int depth) {
    if (depth > kMaxJsonDepth) return too_deep();
    ++p_;
    out = Json::array();
    auto& items = out.get_ref<Json::array_t&>();
    skip_ws();
    if (p_ < end_ && *p_ == ']') {
      ++p_;
      return true;
    }
    for (;;) {
      skip_ws();
      items.emplace_back();
      if (!value(items.back(), depth)) return false;
      skip_ws();
      if (p_ < end_ && *p_ == ']') {
        ++p_;
        return true;
      }
      if (p_ == end_ || *p_ != ',') return fail("Expecting ',' delimiter");
      ++p_;
    }
  }

  bool object(Json& out, int depth) {
    if (depth > kMaxJsonDepth) return too_deep();
    ++p_;
    out = Json::object();
    auto& members = out.get_ref<Json::object_t&>();
    skip_ws();
    if (p_ < end_ && *p_ == '}') {
      ++p_;
      return true;
    }
    std::string key;
    for (;;) {
      skip_ws();
      if (p_ == end_ || *p_ != '"')
        return fail("Expecting property name enclosed in double quotes");
      key.clear();
      if (!string(key)) return false;
      skip_ws();
      if (p_ == end_ || *p_ != ':') return fail("Expecting ':' delimiter");
      ++p_;
      skip_ws();
      Json item;
      if (!value(item, depth)) return false;
      // A repeated key keeps its first place and takes the last value.
      members[key] = std::move(item);
      skip_ws();
      if (p_ < end_ && *p_ == '}') {
        ++p_;
        return true;
      }
      if (p_ == end_ || *p_ != ',') return fail("Expecting ',' delimiter");
      ++p_;
    }
  }

  // Four hex digits after "\u"; -1 when malformed.
  long code_unit() {
    if (end_ - p_ < 4) return -1;
    long v = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = hex_digit(p_[i]);
      if (h < 0) return -1;
      v = v * 16 + h;
    }
    p_ += 4;
    return v;
  }

  // p_ is just past the backslash.
  bool escape(std::string& out) {
    const char* backslash = p_ - 1;
    if (p_ == end_) return fail("Unterminated string starting at", string_start_);
    switch (*p_++) {
      case '"':
        out += '"';
        return true;
      case '\\':
        out += '\\';
        return true;
      case '/':
        out += '/';
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        break;
      default:
        return fail("Invalid \\escape", backslash);
    }
    long unit = code_unit();
    if (unit < 0) return fail("Invalid \\uXXXX escape", backslash + 1);
    // A high surrogate joins a following low one; any other surrogate stands alone.
    if (unit >= 0xD800 && unit <= 0xDBFF && end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
      const char* at = p_;
      p_ += 2;
      const long low = code_unit();
      if (low >= 0xDC00 && low <= 0xDFFF) {
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      } else {
        p_ = at;
      }
    }
    append_code_point(out, static_cast<std::uint32_t>(unit));
    return true;
  }

  bool string(std::string& out) {
    string_start_ = p_;
    ++p_;
    for (;;) {
      const char* run = p_;
      while (p_ < end_ && static_cast<unsigned char>(*p_) >= 0x20 &&
             static_cast<unsigned char>(*p_) < 0x80 && *p_ != '"' && *p_ != '\\')
        ++p_;
      out.append(run, static_cast<std::size_t>(p_ - run));
      if (p_ == end_) return fail("Unterminated string starting at", string_start_);
      const auto b = static_cast<unsigned char>(*p_);
      if (b == '"') {
        ++p_;
        return true;
      }
      if (b == '\\') {
        ++p_;
        if (!escape(out)) return false;
        continue;
      }
      if (b < 0x20) return fail("Invalid control character at");
      const std::size_t n = utf8_sequence(reinterpret_cast<const unsigned char*>(p_),
                                          reinterpret_cast<const unsigned char*>(end_));
      if (n == 0) return fail("Invalid UTF-8 byte at");
      out.append(p_, n);
      p_ += n;
    }
  }

  static bool is_digit(char c) { return c >= '0' && c <= '9'; }

  bool digits() {
    if (p_ == end_ || !is_digit(*p_)) return false;
    while (p_ < end_ && is_digit(*p_)) ++p_;
    return true;
  }

  bool number(Json& out) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) {
      ++p_;
      if (p_ < end_ && *p_ == 'I') {
        out = -std::numeric_limits<double>::infinity();
        return word("Infinity") || fail("Expecting value", start);
      }
    }
    if (p_ == end_) return fail("Expecting value", start);
    if (*p_ == '0') {
      ++p_;
    } else if (!digits()) {
      return fail("Expecting value", start);
    }
    const char* int_end = p_;
    bool real = false;
    if (p_ < end_ && *p_ == '.') {
      ++p_;
      if (!digits()) {
        p_ = int_end;  // "1." reads as 1 followed by a stray '.'
      } else {
        real = true;
      }
    }
    const char* before_exponent = p_;
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!digits()) {
        p_ = before_exponent;
      } else {
        real = true;
      }
    }
    if (!real) {
      std::int64_t i = 0;
      if (auto [ptr, ec] = std::from_chars(start, p_, i); ec == std::errc() && ptr == p_) {
        out = i;
        return true;
      }
      std::uint64_t u = 0;
      if (auto [ptr, ec] = std::from_chars(start, p_, u); ec == std::errc() && ptr == p_) {
        out = u;
        return true;
      }
    }
    out = to_double(start, p_, negative);
    return true;
  }

  // The number text as a double; out of range, as CPython's float(): infinity when
  // too large, zero when too small.
  static double to_double(const char* start, const char* stop, bool negative) {
    double d = 0;
    const auto [ptr, ec] = std::from_chars(start, stop, d);
    if (ec == std::errc() && ptr == stop) return d;
    // The number is 0.d... x 10^(place + exponent), d the first non-zero digit.
    const char* p = negative ? start + 1 : start;
    long long place = 0;
    bool found = false;
    bool after_point = false;
    for (; p < stop && *p != 'e' && *p != 'E'; ++p) {
      if (*p == '.') {
        after_point = true;
      } else if (!found && *p != '0') {
        found = true;
        if (!after_point) ++place;
      } else if (found ? !after_point : after_point) {
        place += found ? 1 : -1;
      }
    }
    long long exponent = 0;
    if (p < stop) {
      ++p;
      const bool neg_exp = *p == '-';
      if (*p == '+' || *p == '-') ++p;
      for (; p < stop; ++p) exponent = std::min<long long>(exponent * 10 + (*p - '0'), 1'000'000);
      if (neg_exp) exponent = -exponent;
    }
    const bool overflow = found && place + exponent > 0;
    const double magnitude = overflow ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
  }

  bool too_deep() {
    static const std::string text =
        "Nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return fail(text.c_str());
  }

  const char* begin_;
  const char* p_;
  const char* end_;
  const char* string_start_ = nullptr;
  const char* problem_ = nullptr;
  const char* problem_at_ = nullptr;
};

}  // namespace

std::optional<Json> loads(std::string_view text) {
  Json value;
  if (!Reader(text).document(value)) return std::nullopt;
  return value;
}

std::optional<Json> loads(std::string_view text, std::string& refusal) {
  Json value;
  Reader reader(text);
  if (reader.document(value)) return value;
  refusal = reader.refusal();
  return std::nullopt;
}

std::optional<Json> loads_object(std::string_view text) {
  auto value = loads(text);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

}  // namespace ks
