/*
 * Implements the UTF-8 helpers on top of utf8proc. Most functions decode the bytes to code points
 * with decode_utf8, work on those code points, and encode the result back with encode_utf8, so
 * indices and lengths count characters rather than bytes. Invalid bytes are replaced rather than
 * rejected, so every function accepts any byte string. ASCII shortcuts in to_lower, is_digit,
 * is_space, lstrip and strip skip the utf8proc calls for the common case. Case and class tests
 * follow Python's str methods, including the final-sigma rule in to_lower.
 */
#include "support/text.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <utility>

namespace ks {

std::u32string decode_utf8(std::string_view s) {
  std::u32string out;
  // Reserving s.size() is always enough, because every code point takes at least one byte.
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(s.data());
  utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(s.size());
  while (left > 0) {
    utf8proc_int32_t cp = 0;
    utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
    // utf8proc_iterate returns a negative error for a malformed or truncated sequence. One byte is
    // then consumed and replaced with U+FFFD, so a single bad byte costs one replacement and
    // decoding resumes at the next byte.
    if (n <= 0) {
      out += U'\uFFFD';
      n = 1;
    } else {
      out += static_cast<char32_t>(cp);
    }
    p += n;
    left -= n;
  }
  return out;
}

std::size_t find_invalid_utf8(std::string_view s) {
  const auto* base = reinterpret_cast<const utf8proc_uint8_t*>(s.data());
  std::size_t at = 0;
  while (at < s.size()) {
    // ASCII bytes are always valid single-byte sequences, so they skip the library call.
    if (base[at] < 0x80) {
      ++at;
      continue;
    }
    utf8proc_int32_t cp = 0;
    const utf8proc_ssize_t n =
        utf8proc_iterate(base + at, static_cast<utf8proc_ssize_t>(s.size() - at), &cp);
    // The offset is where the bad sequence starts, e.g. 1 for one ASCII letter followed by a lone
    // continuation byte.
    if (n <= 0) return at;
    at += static_cast<std::size_t>(n);
  }
  return std::string_view::npos;
}

std::string encode_utf8(char32_t cp) {
  utf8proc_uint8_t buf[4];
  // utf8proc_encode_char writes one to four bytes and returns 0 for a value that cannot be
  // encoded; such values get a fixed replacement sequence.
  const auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(cp), buf);
  if (n <= 0) return "\xEF\xBF\xBD";
  return std::string(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

std::string encode_utf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t cp : s) out += encode_utf8(cp);
  return out;
}

std::size_t text_length(std::string_view s) {
  std::size_t n = 0;
  // Counts the bytes that are not continuation bytes (10xxxxxx). For valid UTF-8 this equals the
  // code-point count, e.g. the three bytes of 'aé' give 2.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

namespace {
// Clamps Python-style slice bounds to [0, len].
long long clamp_index(long long i, long long len) {
  // Negative indices wrap only once. With len 5, -2 becomes 3, -9 stays negative and clamps to 0,
  // and 7 clamps to 5.
  if (i < 0) i += len;
  if (i < 0) return 0;
  if (i > len) return len;
  return i;
}
}  // namespace

std::string char_at(std::string_view s, long long i) {
  const auto cps = decode_utf8(s);
  const auto len = static_cast<long long>(cps.size());
  // Unlike slice, an out-of-range index is not clamped: -1 gives the last character, while -6 on
  // five characters gives an empty string.
  if (i < 0) i += len;
  if (i < 0 || i >= len) return {};
  return encode_utf8(cps[static_cast<std::size_t>(i)]);
}

std::string slice(std::string_view s, long long start, long long end) {
  const auto cps = decode_utf8(s);
  const auto len = static_cast<long long>(cps.size());
  start = clamp_index(start, len);
  end = clamp_index(end, len);
  // Empty when the clamped bounds cross: slice('héllo', 1, -1) gives 'éll', but slice('héllo', 3,
  // 1) gives ''.
  if (end <= start) return {};
  return encode_utf8(std::u32string_view(cps).substr(static_cast<std::size_t>(start),
                                                     static_cast<std::size_t>(end - start)));
}

std::string slice_from(std::string_view s, long long start) {
  // The byte-based count serves as an end index; clamp_index caps it at the decoded length anyway.
  return slice(s, start, static_cast<long long>(text_length(s)));
}

bool is_space(char32_t cp) {
  // The ASCII set matches Python: space, 0x09-0x0D (tab through carriage return) and the four
  // separators 0x1C-0x1F.
  if (cp < 0x80) return cp == ' ' || (cp >= 0x09 && cp <= 0x0D) || (cp >= 0x1C && cp <= 0x1F);
  const auto* prop = utf8proc_get_property(static_cast<utf8proc_int32_t>(cp));
  // Beyond ASCII, a character counts as space if it is a space separator (Zs) or its bidirectional
  // class is WS, B or S.
  return prop->category == UTF8PROC_CATEGORY_ZS || prop->bidi_class == UTF8PROC_BIDI_CLASS_WS ||
         prop->bidi_class == UTF8PROC_BIDI_CLASS_B || prop->bidi_class == UTF8PROC_BIDI_CLASS_S;
}

std::string lstrip(std::string_view s) {
  // ASCII text, the common case on hot paths, keeps its bytes through decoding.
  if (std::all_of(s.begin(), s.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    // In pure ASCII, bytes are code points, so the spaces can be skipped byte by byte and the rest
    // copied without a decode and encode round trip.
    std::size_t b = 0;
    while (b < s.size() && is_space(static_cast<unsigned char>(s[b]))) ++b;
    return std::string(s.substr(b));
  }
  const auto cps = decode_utf8(s);
  std::size_t b = 0;
  while (b < cps.size() && is_space(cps[b])) ++b;
  return encode_utf8(std::u32string_view(cps).substr(b));
}

std::string rstrip(std::string_view s) {
  const auto cps = decode_utf8(s);
  std::size_t e = cps.size();
  while (e > 0 && is_space(cps[e - 1])) --e;
  return encode_utf8(std::u32string_view(cps).substr(0, e));
}

std::string strip(std::string_view s) {
  // Fast path for ASCII-only edges, the common case on hot paths.
  std::size_t b = 0, e = s.size();
  auto ascii_space = [](unsigned char c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F);
  };
  while (b < e && ascii_space(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && ascii_space(static_cast<unsigned char>(s[e - 1]))) --e;
  // After the byte loops, both edges are non-space. If each edge byte is ASCII, it is a non-space
  // character and nothing more can be stripped, e.g. '  ab\t' gives 'ab' without decoding.
  const auto inner = s.substr(b, e - b);
  const bool edges_ascii = inner.empty() || (static_cast<unsigned char>(inner.front()) < 0x80 &&
                                             static_cast<unsigned char>(inner.back()) < 0x80);
  if (edges_ascii) return std::string(inner);
  // A non-ASCII edge byte may belong to a Unicode space such as U+00A0, so the full code-point
  // strips finish the job.
  return rstrip(lstrip(inner));
}

namespace {

// A character is cased if it is a letter in Lu, Ll or Lt, or if it has a lower-case or upper-case
// mapping different from itself.
bool is_cased(char32_t cp) {
  const auto c = static_cast<utf8proc_int32_t>(cp);
  const auto cat = utf8proc_category(c);
  return cat == UTF8PROC_CATEGORY_LU || cat == UTF8PROC_CATEGORY_LL ||
         cat == UTF8PROC_CATEGORY_LT || utf8proc_tolower(c) != c || utf8proc_toupper(c) != c;
}

// These characters are skipped when looking for a sigma's cased neighbours. They are the
// word-internal marks listed here, plus nonspacing and enclosing marks, format characters,
// modifier letters and modifier symbols.
bool is_case_ignorable(char32_t cp) {
  switch (cp) {
    case U'\'':
    case U'.':
    case U':':
    case U'\u00B7':
    case U'\u2018':
    case U'\u2019':
    case U'\u2024':
    case U'\uFE52':
    case U'\uFF07':
    case U'\uFF0E':
      return true;
    default:
      break;
  }
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_SK:
      return true;
    default:
      return false;
  }
}

// A capital sigma that ends a word lower-cases to the final form, as str.lower() does.
bool is_final_sigma(const std::u32string& cps, std::size_t i) {
  // In 'ΟΔΟΣ' the sigma has a cased letter before it and nothing after it, so it is final. In 'ΣΑ'
  // nothing cased comes before it, so it is not.
  std::size_t j = i;
  while (j > 0 && is_case_ignorable(cps[j - 1])) --j;
  if (j == 0 || !is_cased(cps[j - 1])) return false;
  std::size_t k = i + 1;
  while (k < cps.size() && is_case_ignorable(cps[k])) ++k;
  return k == cps.size() || !is_cased(cps[k]);
}

}  // namespace

std::string to_lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  const std::u32string cps = decode_utf8(s);
  for (std::size_t i = 0; i < cps.size(); ++i) {
    const char32_t cp = cps[i];
    if (cp < 0x80) {
      // ASCII letters shift by 32 ('A' 0x41 becomes 'a' 0x61) without calling utf8proc.
      out += static_cast<char>(cp >= 'A' && cp <= 'Z' ? cp + 32 : cp);
    } else if (cp == U'\u0130') {  // the one unconditional mapping to two characters
      out += "i\u0307";
    } else if (cp == U'\u03A3') {
      out += is_final_sigma(cps, i) ? "\u03C2" : "\u03C3";
    } else {
      out +=
          encode_utf8(static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(cp))));
    }
  }
  return out;
}

std::string to_upper(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  // Each code point is mapped on its own to a single code point, with no context rules.
  for (char32_t cp : decode_utf8(s))
    out += encode_utf8(static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(cp))));
  return out;
}

bool is_letter(char32_t cp) {
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
      return true;
    default:
      return false;
  }
}

namespace {

// Characters outside the decimal digits (Nd) whose Unicode numeric type is Digit:
// superscripts, subscripts, circled and parenthesised digits, Ethiopic digits and a
// few more. str.isdigit() accepts them; the list is closed (Unicode keeps it stable).
constexpr std::pair<char32_t, char32_t> kOtherDigits[] = {
    {0x00B2, 0x00B3},   {0x00B9, 0x00B9},   {0x1369, 0x1371},   {0x19DA, 0x19DA},
    {0x2070, 0x2070},   {0x2074, 0x2079},   {0x2080, 0x2089},   {0x2460, 0x2468},
    {0x2474, 0x247C},   {0x2488, 0x2490},   {0x24EA, 0x24EA},   {0x24F5, 0x24FD},
    {0x24FF, 0x24FF},   {0x2776, 0x277E},   {0x2780, 0x2788},   {0x278A, 0x2792},
    {0x10A40, 0x10A43}, {0x10E60, 0x10E68}, {0x11052, 0x1105A}, {0x1F100, 0x1F10A},
};

}  // namespace

bool is_digit(char32_t cp) {
  if (cp < 0x80) return cp >= '0' && cp <= '9';
  if (utf8proc_category(static_cast<utf8proc_int32_t>(cp)) == UTF8PROC_CATEGORY_ND) return true;
  // Characters outside Nd are checked against the range table; both ends of each pair are
  // inclusive.
  for (const auto& [first, last] : kOtherDigits)
    if (cp >= first && cp <= last) return true;
  return false;
}

bool is_alpha(std::string_view s) {
  if (s.empty()) return false;
  for (char32_t cp : decode_utf8(s))
    if (!is_letter(cp)) return false;
  return true;
}

bool is_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char32_t cp : decode_utf8(s))
    if (!is_digit(cp)) return false;
  return true;
}

namespace {
bool cased_test(std::string_view s, bool want_upper) {
  bool any_cased = false;
  for (char32_t cp : decode_utf8(s)) {
    const auto c = static_cast<utf8proc_int32_t>(cp);
    const auto cat = utf8proc_category(c);
    // upper means Lu or Lt, or a character with a lower-case mapping that is not itself Ll. lower
    // means Ll, or a character with an upper-case mapping not already counted as upper.
    const bool upper = cat == UTF8PROC_CATEGORY_LU || cat == UTF8PROC_CATEGORY_LT ||
                       (utf8proc_tolower(c) != c && cat != UTF8PROC_CATEGORY_LL);
    const bool lower = cat == UTF8PROC_CATEGORY_LL || (utf8proc_toupper(c) != c && !upper);
    if (upper || lower) any_cased = true;
    // A single cased character of the opposite kind decides at once. Uncased characters such as
    // digits are neutral.
    if (want_upper && lower) return false;
    if (!want_upper && upper) return false;
  }
  // At least one cased character is needed: 'ABC1' is upper, while '123' is neither upper nor
  // lower.
  return any_cased;
}
}  // namespace

bool is_upper(std::string_view s) { return cased_test(s, true); }
bool is_lower(std::string_view s) { return cased_test(s, false); }

bool starts_with(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }
bool ends_with(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }
bool contains(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // The separator goes only between parts, so one part comes back unchanged and no parts give
    // ''.
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

std::vector<std::string> split_whitespace(std::string_view s) {
  std::vector<std::string> out;
  std::u32string current;
  for (char32_t cp : decode_utf8(s)) {
    // Each run of spaces ends the current word. Empty words are never pushed, so leading, trailing
    // and repeated spaces leave no empty parts.
    if (is_space(cp)) {
      if (!current.empty()) out.push_back(encode_utf8(current));
      current.clear();
    } else {
      current += cp;
    }
  }
  if (!current.empty()) out.push_back(encode_utf8(current));
  return out;
}

std::string replace_all(std::string s, std::string_view from, std::string_view to) {
  // An empty pattern would match at every position without advancing, so the string is returned as
  // it is.
  if (from.empty()) return s;
  std::size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    // Searching resumes after the inserted text, so it is never rescanned: replacing 'a' with 'aa'
    // in 'aa' gives 'aaaa' and stops.
    pos += to.size();
  }
  return s;
}

std::string_view truncate_utf8(std::string_view s, std::size_t max_bytes) {
  // The result is a view into s, so it stays valid only while the storage behind s lives.
  if (s.size() <= max_bytes) return s;
  std::size_t end = max_bytes;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  return s.substr(0, end);
}

}  // namespace ks
