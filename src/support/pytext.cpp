/*
 * Renders JSON values the way Python's repr() and str() print them. py_repr recurses through
 * arrays and objects, joining items with ", " and quoting strings and keys with py_quote, while
 * numbers go through std::to_string or format_float. py_str differs only in leaving a top-level
 * string bare; strings nested in a list or map stay quoted.
 */
#include "support/pytext.hpp"

#include <cstdio>

#include "support/numbers.hpp"
#include "support/text.hpp"

namespace ks {

std::string py_bool(bool value) { return value ? "True" : "False"; }

std::string py_quote(const std::string& text) {
  const bool has_single = text.find('\'') != std::string::npos;
  const bool has_double = text.find('"') != std::string::npos;
  // Single quotes unless the text has a single quote and no double, as Python picks: it's becomes
  // "it's" with nothing escaped, while a text holding both quote kinds stays in single quotes and
  // escapes its single quotes.
  const char quote = (has_single && !has_double) ? '"' : '\'';
  std::string out(1, quote);
  // Works on decoded code points so a multibyte character is written back whole, and only control
  // characters below 0x20 and 0x7F become \x escapes.
  for (char32_t cp : decode_utf8(text)) {
    if (cp == '\\')
      out += "\\\\";
    else if (cp == static_cast<char32_t>(quote))
      out += std::string("\\") + quote;
    else if (cp == '\n')
      out += "\\n";
    else if (cp == '\r')
      out += "\\r";
    else if (cp == '\t')
      out += "\\t";
    else if (cp < 0x20 || cp == 0x7F) {
      // Eight bytes hold the longest escape written here, \x7f, with its terminating NUL.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(cp));
      out += buf;
    } else {
      out += encode_utf8(cp);
    }
  }
  out += quote;
  return out;
}

std::string py_repr(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "None";
    case Json::value_t::boolean:
      return py_bool(value.get<bool>());
    case Json::value_t::number_integer:
      return std::to_string(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return std::to_string(value.get<std::uint64_t>());
    case Json::value_t::number_float:
      return format_float(value.get<double>());
    case Json::value_t::string:
      return py_quote(value.get<std::string>());
    case Json::value_t::array: {
      std::string out = "[";
      bool first = true;
      for (const auto& item : value) {
        if (!first) out += ", ";
        first = false;
        out += py_repr(item);
      }
      return out + "]";
    }
    case Json::value_t::object: {
      std::string out = "{";
      bool first = true;
      for (const auto& [key, item] : value.items()) {
        if (!first) out += ", ";
        first = false;
        out += py_quote(key) + ": " + py_repr(item);
      }
      return out + "}";
    }
    default:
      return "None";
  }
}

std::string py_str(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return py_repr(value);
}

}  // namespace ks
