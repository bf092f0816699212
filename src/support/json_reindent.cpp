#include "support/json_reindent.hpp"

#include <algorithm>
#include <vector>

#include "support/json.hpp"

namespace ks {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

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
bool canonical_number(std::string_view token) {
  std::string_view digits = token;
  if (digits.front() == '-') digits.remove_prefix(1);
  const std::size_t point = digits.find('.');
  const bool exponent = digits.find_first_of("eE") != std::string_view::npos;
  if (!exponent && point == std::string_view::npos) {
    if (digits.size() <= 18 && token != "-0") return true;
  } else if (!exponent) {
    const std::string_view whole = digits.substr(0, point);
    const std::string_view fraction = digits.substr(point + 1);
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
  const auto value = loads(token);
  return value && dumps(*value) == token;
}

class Reindenter {
 public:
  Reindenter(std::string& out, std::string_view text, int indent)
      : out_(out), s_(text), indent_(indent) {}

  bool run(int level, ReindentTop* top) { return value(level, top) && at_ == s_.size(); }

 private:
  char peek() const { return at_ < s_.size() ? s_[at_] : '\0'; }

  bool take(std::string_view word) {
    if (s_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  void newline(int level) {
    out_ += '\n';
    out_.append(static_cast<std::size_t>(indent_ * level), ' ');
  }

  // A string token exactly as the writer prints it: printable ASCII, and escapes only
  // where the writer makes them.
  bool string_token(std::string_view& token) {
    const std::size_t start = at_;
    if (peek() != '"') return false;
    std::size_t i = at_ + 1;
    for (;;) {
      if (i >= s_.size()) return false;
      const auto c = static_cast<unsigned char>(s_[i]);
      if (c == '"') break;
      if (c < 0x20 || c >= 0x7F) return false;
      if (c != '\\') {
        ++i;
        continue;
      }
      if (i + 1 >= s_.size()) return false;
      const char e = s_[i + 1];
      if (e == '"' || e == '\\' || e == 'n' || e == 'r' || e == 't' || e == 'b' || e == 'f') {
        i += 2;
        continue;
      }
      if (e != 'u' || i + 6 > s_.size()) return false;
      unsigned v = 0;
      for (std::size_t k = i + 2; k < i + 6; ++k) {
        const int h = hex_value(s_[k]);
        if (h < 0) return false;
        v = v * 16 + static_cast<unsigned>(h);
      }
      const bool short_form = v == '\b' || v == '\t' || v == '\n' || v == '\f' || v == '\r';
      if (!((v < 0x20 && !short_form) || v >= 0x7F)) return false;
      i += 6;
    }
    at_ = i + 1;
    token = s_.substr(start, at_ - start);
    return true;
  }

  bool number_token() {
    const std::size_t start = at_;
    if (peek() == '-') ++at_;
    if (peek() == '0') {
      ++at_;
    } else if (is_digit(peek())) {
      while (is_digit(peek())) ++at_;
    } else {
      return false;
    }
    if (peek() == '.') {
      ++at_;
      if (!is_digit(peek())) return false;
      while (is_digit(peek())) ++at_;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++at_;
      if (peek() == '+' || peek() == '-') ++at_;
      if (!is_digit(peek())) return false;
      while (is_digit(peek())) ++at_;
    }
    const std::string_view token = s_.substr(start, at_ - start);
    if (!canonical_number(token)) return false;
    out_ += token;
    return true;
  }

  bool word(std::string_view w) {
    if (!take(w)) return false;
    out_ += w;
    return true;
  }

  bool value(int level, ReindentTop* top) {
    switch (peek()) {
      case '{':
        return object(level, top);
      case '[':
        return array(level);
      case '"': {
        std::string_view token;
        if (!string_token(token)) return false;
        out_ += token;
        return true;
      }
      case 't':
        return word("true");
      case 'f':
        return word("false");
      case 'n':
        return word("null");
      case 'N':
        return word("NaN");
      case 'I':
        return word("Infinity");
      case '-':
        if (s_.substr(at_, 2) == "-I") return word("-Infinity");
        return number_token();
      default:
        return number_token();
    }
  }

  bool array(int level) {
    if (level >= kMaxJsonDepth) return false;  // the writer refuses it; so does the caller
    ++at_;
    if (take("]")) {
      out_ += "[]";
      return true;
    }
    out_ += '[';
    for (;;) {
      newline(level + 1);
      if (!value(level + 1, nullptr)) return false;
      if (take("]")) break;
      if (!take(", ")) return false;
      out_ += ',';
    }
    newline(level);
    out_ += ']';
    return true;
  }

  bool object(int level, ReindentTop* top) {
    if (level >= kMaxJsonDepth) return false;
    ++at_;
    if (take("}")) {
      out_ += "{}";
      return true;
    }
    const std::size_t first_key = keys_.size();
    std::size_t written = 0;
    for (;;) {
      std::string_view key;
      if (!string_token(key) || !take(": ")) return false;
      keys_.push_back(key);
      const std::string_view bare = key.substr(1, key.size() - 2);
      const bool dropped = top && !top->drop_key.empty() && bare == top->drop_key;
      const std::size_t mark = out_.size();
      const std::size_t value_start = at_;
      if (!dropped) {
        out_ += written == 0 ? "{" : ",";
        newline(level + 1);
        out_ += key;
        out_ += ": ";
      }
      if (!value(level + 1, nullptr)) return false;
      if (top && !top->capture_key.empty() && bare == top->capture_key) {
        top->captured = s_.substr(value_start, at_ - value_start);
        top->captured_found = true;
      }
      if (dropped)
        out_.resize(mark);
      else
        ++written;
      if (take("}")) break;
      if (!take(", ")) return false;
    }
    if (!distinct_keys(first_key)) return false;
    keys_.resize(first_key);
    if (written == 0) {
      out_ += "{}";
      return true;
    }
    newline(level);
    out_ += '}';
    return true;
  }

  // Whether the keys of one object, keys_[first...], are all different. A parse keeps
  // one member of a repeated key, so such a text does not print back as it stands. The
  // raw texts are compared: each text has only one spelling in this form.
  bool distinct_keys(std::size_t first) {
    const auto begin = keys_.begin() + static_cast<std::ptrdiff_t>(first);
    if (keys_.end() - begin <= 16) {
      for (auto a = begin; a != keys_.end(); ++a)
        if (std::find(a + 1, keys_.end(), *a) != keys_.end()) return false;
      return true;
    }
    sorted_.assign(begin, keys_.end());
    std::sort(sorted_.begin(), sorted_.end());
    return std::adjacent_find(sorted_.begin(), sorted_.end()) == sorted_.end();
  }

  std::string& out_;
  std::string_view s_;
  int indent_;
  std::size_t at_ = 0;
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
