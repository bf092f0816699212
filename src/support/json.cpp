#include "support/json.hpp"

#include "support/numbers.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

void append_hex4(std::string& out, unsigned value) {
  static const char* digits = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += digits[(value >> shift) & 0xF];
}

// Like decode_utf8, but a three-byte surrogate (a lone surrogate escape read back)
// stays that code point, so it is written as the same escape again.
std::u32string decode_keeping_surrogates(const std::string& s) {
  // Without a 0xED byte there can be no encoded surrogate, so the plain decoder serves.
  if (s.find('\xED') == std::string::npos) return decode_utf8(s);
  std::u32string out;
  std::size_t from = 0;
  for (std::size_t at = s.find('\xED'); at != std::string::npos; at = s.find('\xED', at + 1)) {
    const auto b1 = at + 1 < s.size() ? static_cast<unsigned char>(s[at + 1]) : 0u;
    const auto b2 = at + 2 < s.size() ? static_cast<unsigned char>(s[at + 2]) : 0u;
    // 0xED followed by 0xA0 to 0xBF encodes U+D800 to U+DFFF; any other 0xED sequence is ordinary
    // text left to decode_utf8.
    if (b1 < 0xA0 || b1 > 0xBF || (b2 & 0xC0) != 0x80) continue;
    out += decode_utf8(std::string_view(s).substr(from, at - from));
    // ED A0 80 gives 0xD000 | (0x20 << 6) | 0 = 0xD800.
    out += static_cast<char32_t>(0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
    from = at + 3;
  }
  out += decode_utf8(std::string_view(s).substr(from));
  return out;
}

// Printable ASCII other than the quote and the backslash stands as it is.
bool is_plain_ascii(const std::string& s) {
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    // Control bytes, DEL and every byte of 0x80 or more (any non-ASCII UTF-8) send the string down
    // the escaping path.
    if (b < 0x20 || b >= 0x7F || c == '"' || c == '\\') return false;
  }
  return true;
}

void append_string(std::string& out, const std::string& s) {
  out += '"';
  if (is_plain_ascii(s)) {  // nearly every key and text; no decoding needed
    out += s;
    out += '"';
    return;
  }
  for (char32_t cp : decode_keeping_surrogates(s)) {
    switch (cp) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (cp >= 0x20 && cp < 0x7F) {
          out += static_cast<char>(cp);
        } else if (cp >= 0x10000) {
          const unsigned v = static_cast<unsigned>(cp) - 0x10000;
          append_hex4(out, 0xD800 | (v >> 10));
          append_hex4(out, 0xDC00 | (v & 0x3FF));
        } else {
          append_hex4(out, static_cast<unsigned>(cp));
        }
    }
  }
  out += '"';
}

void append_float(std::string& out, double x) {
  if (std::isnan(x)) {
    out += "NaN";
  } else if (std::isinf(x)) {
    out += x > 0 ? "Infinity" : "-Infinity";
  } else {
    char text[kFloatTextMax];
    // write_float fills text and returns the length written.
    out.append(text, write_float(text, x));
  }
}

// `level` counts the containers around this one, which is the (level + 1)th.
void check_depth(int level) {
  // Level 0 is the outermost container, so at most kMaxJsonDepth containers can be nested; scalars
  // are not counted.
  if (level >= kMaxJsonDepth)
    throw JsonDepthError("value nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
}

void write(std::string& out, const Json& v, int indent, int level) {
  // A negative indent means compact output with no line breaks.
  const bool pretty = indent >= 0;
  auto newline = [&](int lvl) {
    out += '\n';
    out.append(static_cast<std::size_t>(indent * lvl), ' ');
  };
  switch (v.type()) {
    case Json::value_t::null:
      out += "null";
      return;
    case Json::value_t::boolean:
      out += v.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::number_integer:
      out += std::to_string(v.get<std::int64_t>());
      return;
    case Json::value_t::number_unsigned:
      out += std::to_string(v.get<std::uint64_t>());
      return;
    case Json::value_t::number_float:
      append_float(out, v.get<double>());
      return;
    case Json::value_t::string:
      append_string(out, v.get_ref<const std::string&>());
      return;
    case Json::value_t::array: {
      // The check comes before the empty case, so an empty container counts toward the depth too.
      check_depth(level);
      if (v.empty()) {
        out += "[]";
        return;
      }
      out += '[';
      bool first = true;
      for (const auto& item : v) {
        // Pretty output needs no space after the comma because a line break follows: [1, 2]
        // compact, "[\n  1,\n  2\n]" with indent 2.
        if (!first) out += pretty ? "," : ", ";
        first = false;
        if (pretty) newline(level + 1);
        write(out, item, indent, level + 1);
      }
      if (pretty) newline(level);
      out += ']';
      return;
    }
    case Json::value_t::object: {
      check_depth(level);
      if (v.empty()) {
        out += "{}";
        return;
      }
      out += '{';
      bool first = true;
      for (const auto& [key, item] : v.items()) {
        if (!first) out += pretty ? "," : ", ";
        first = false;
        if (pretty) newline(level + 1);
        append_string(out, key);
        out += ": ";
        write(out, item, indent, level + 1);
      }
      if (pretty) newline(level);
      out += '}';
      return;
    }
    case Json::value_t::binary:
    // Binary and discarded values have no JSON text and are written as null.
    case Json::value_t::discarded:
      out += "null";
      return;
  }
}

}  // namespace

std::string dumps(const Json& value) {
  std::string out;
  write(out, value, -1, 0);
  return out;
}

std::string dumps_indent(const Json& value, int indent) {
  std::string out;
  // A negative indent is raised to 0, which still breaks lines but indents nothing, unlike dumps.
  write(out, value, indent < 0 ? 0 : indent, 0);
  return out;
}

void append_indented(std::string& out, const Json& value, int indent, int level) {
  // level starts both the indentation and the depth count at the caller's nesting, for a value
  // written inside text already at that depth.
  write(out, value, indent < 0 ? 0 : indent, level);
}

// Out of line: inlined into long chains of adds, GCC 12 warns falsely about the key's
// copy (-Warray-bounds).
JsonMembers& JsonMembers::add(std::string key, Json value) {
  // The member is appended through the underlying container, without the keyed lookup, so members
  // keep the order they are added in.
  members_.Json::object_t::Container::emplace_back(std::move(key), std::move(value));
  return *this;
}

}  // namespace ks
