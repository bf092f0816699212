#pragma once
// Lines a damaged or hand-edited session file may hold, for checking that fast
// readers skip and read exactly what the common reading rule does.
#include <string>
#include <vector>

#include "support/random.hpp"

namespace ks::testing {

// Lines a damaged or hand-edited session file may hold, each with a reason to be there.
inline std::vector<std::string> awkward_lines() {
  return {
      "",
      "   ",
      "garbage",
      "42",
      "[1, 2]",
      "null",
      "\"text\"",
      "{}",
      R"({"session_duration": 60, "keystrokes": [1, 2, 3, 4, 5]})",  // no user: Guest
      R"({"user": "Guest", "error_pressure": "High", "session_duration": 30.5})",
      R"({"user": "J\u00fcrgen", "session_duration": 12, "keystrokes": [{}, {}], "error_pressure": "medium"})",
      "{\"user\": \"J\xc3\xbcrgen\", \"session_duration\": 10, \"keystrokes\": [1]}",  // raw UTF-8
      R"({"user": "\u0047uest", "completed_clean": true, "error_pressure": "\u006cow"})",
      R"({"user": "Ana", "user": "Guest", "keystrokes": [1], "keystrokes": [1, 2]})",  // last wins
      R"({"user": 7, "session_duration": 5})",
      R"({"user": null, "session_duration": 5})",
      R"({"user": "Ana", "session_duration": "60", "keystrokes": "abcde"})",
      R"({"user": "Ana", "session_duration": null, "completed_clean": 1})",
      R"({"user": "Ana", "session_duration": 1.2e1, "keystrokes": [[], {}, "x", 1e-400]})",
      R"({"user": "Ana", "session_duration": 12345678901234567890123, "keystrokes": [1]})",
      R"({"user": "Ana", "session_duration": 18446744073709551615, "keystrokes": [1]})",
      R"({"user": "Ana", "session_duration": -0, "keystrokes": [1]})",
      R"({"user": "Ana", "session_duration": 1e400})",  // overflow: reads as Infinity
      R"({"user": "Ana", "session_duration": NaN, "keystrokes": [Infinity, -Infinity]})",
      R"({"user": "Ana", "session_duration": -NaN})",
      R"({"user": "Ana", "session_duration": Infinityx})",
      R"({"user": "Ana", "note": "\ud800\u0041", "session_duration": 3})",
      R"({"user": "Ana", "session_duration": 60, "keystrokes": [1,]})",
      R"({"user": "Ana", "error_events": [{"a": [1, {"b": "c\"}"}]}, 2], "completed_clean": false})",
      R"({"user": "Ana", "note": "\ud83d\ude00 \/ \b\f\n\r\t", "session_duration": 3})",
      R"({"user": "Ana", "note": "\ud83d alone", "session_duration": 3})",
      R"({"user": "Ana", "note": "\udc00", "session_duration": 3})",
      R"({"user": "Ana", "note": "\x41"})",
      "{\"user\": \"Ana\", \"note\": \"tab\tinside\"}",
      "{\"user\": \"Ana\", \"note\": \"del\x7f\"}",
      "  {\"user\": \"Ana\", \"session_duration\": 6, \"keystrokes\": [1, 2]}  \r",
      "\xef\xbb\xbf{\"user\": \"Ana\", \"session_duration\": 6}",  // byte order mark
      "{\"user\": \"Ana\"}\xc2\xa0",                               // no-break space after
      "{\"user\": \"Ana\"} {\"user\": \"Guest\"}",
      "{\"user\": \"Ana\", \"session_duration\": 6}}",
      R"({"user" : "Ana" , "session_duration":6,"keystrokes":[ 1 , 2 ] })",
      R"({"user": "Ana", "deep": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]})",
      R"({"user": "Ana", "x": tru})",
      R"({"user": "Ana", "x": 01})",
      R"({"user": "Ana", "x": 1.})",
      R"({"user": "Ana", "x": -})",
      R"({"user": "Ana", "x": .5})",
      R"({"user": "Ana", "x": +1})",
      R"({"user": "Ana", "x": 1E+2, "y": 2e-3, "z": -0.0})",
      R"({"user": "Ana", "x": /* comment */ 1})",
      R"({"user": "Ana" "x": 1})",
      R"({"user": "Ana", "x": 1, })",
      R"({user: "Ana"})",
      R"({"user": "Ana", "session_duration": 30, "keystrokes": [1, 2, 3], "error_pressure": "low", "completed_clean": true, "error_events": [1])",
  };
}

// The line after one to three random edits (a byte removed, inserted or replaced, or
// the rest cut off) drawn from bytes that matter to JSON: they reach the corners of
// the grammar that hand-written lines miss.
inline std::string edited_line(Random& random, std::string line) {
  static const std::string alphabet =
      "\"\\{}[],:. -+0123456789eEuDdtrfnl\x01\x1f\x7f\xc3\xa9\xed\xef";
  for (int e = static_cast<int>(random.integer(1, 3)); e > 0 && !line.empty(); --e) {
    const std::size_t at = random.index(line.size());
    const char c = alphabet[random.index(alphabet.size())];
    switch (random.index(4)) {
      case 0:
        line.erase(at, 1);
        break;
      case 1:
        line.insert(at, 1, c);
        break;
      case 2:
        line[at] = c;
        break;
      default:
        line.resize(at);
        break;
    }
  }
  return line;
}

}  // namespace ks::testing
