/*
 * Checks the ks text helpers against how Python handles strings. It covers code-point counting and
 * slicing of UTF-8, Unicode white-space stripping, case mapping and character classes,
 * Python-style printing of JSON values, and capitalization. Each expected value is a fixed
 * literal, so every test states its rule as data.
 */
#include "support/text.hpp"

#include <gtest/gtest.h>

#include "support/capitalize.hpp"
#include "support/pytext.hpp"

namespace ks {
namespace {

TEST(Text, CountsAndSlicesCodePoints) {
  const std::string s = "h\xC3\xA9llo \xF0\x9F\x98\x80!";  // "héllo 😀!"
  // The count is in code points, not bytes: h, é, l, l, o, space, the emoji and ! make 8, though
  // the string holds more bytes.
  EXPECT_EQ(text_length(s), 8u);
  EXPECT_EQ(char_at(s, 1), "\xC3\xA9");
  // A negative index counts from the end, as in Python: -2 of 8 code points is index 6, the emoji.
  EXPECT_EQ(char_at(s, -2), "\xF0\x9F\x98\x80");
  // An index past the last code point gives an empty string rather than throwing.
  EXPECT_EQ(char_at(s, 8), "");
  EXPECT_EQ(slice(s, 0, 2), "h\xC3\xA9");
  // The start -2 becomes 6, and the end 100 is cut down to the length 8, leaving the emoji and !.
  EXPECT_EQ(slice(s, -2, 100), "\xF0\x9F\x98\x80!");
  // A start after the end gives an empty slice.
  EXPECT_EQ(slice(s, 5, 3), "");
  EXPECT_EQ(slice_from(s, 6), "\xF0\x9F\x98\x80!");
}

TEST(Text, StripsUnicodeWhiteSpace) {
  EXPECT_EQ(strip("  a b \t\r\n"), "a b");
  EXPECT_EQ(strip("\xC2\xA0x\xE3\x80\x80"), "x");  // no-break space, ideographic space
  EXPECT_EQ(strip(""), "");
  EXPECT_EQ(strip(" \n "), "");
  // ASCII text and text with other characters take different ways through lstrip.
  EXPECT_EQ(lstrip("\n \t ab \n"), "ab \n");
  // The expected empty result shows that bytes 0x1F and 0x0B count as white space and are
  // stripped.
  EXPECT_EQ(lstrip(" \x1F\x0B"), "");
  EXPECT_EQ(lstrip(" \xC2\xA0\xE3\x80\x80x\xC3\xA9 "), "x\xC3\xA9 ");
  // Nothing is stripped because the first code point is not white space; only leading space goes.
  EXPECT_EQ(lstrip("\xC3\xA9 "), "\xC3\xA9 ");
  EXPECT_EQ(split_whitespace("  one  two\tthree "),
            (std::vector<std::string>{"one", "two", "three"}));
}

TEST(Text, CaseAndClassesFollowUnicode) {
  EXPECT_EQ(to_lower("ThE \xC3\x9C\xC3\x84"), "the \xC3\xBC\xC3\xA4");  // ÜÄ -> üä
  EXPECT_TRUE(is_alpha("\xD0\xB6\xD0\xB8"));                            // Cyrillic
  EXPECT_FALSE(is_alpha("a1"));
  EXPECT_FALSE(is_alpha(""));
  EXPECT_TRUE(is_digits("123"));
  EXPECT_FALSE(is_digits("12a"));
  EXPECT_TRUE(is_upper("AB1"));
  EXPECT_FALSE(is_upper("Ab"));
  EXPECT_FALSE(is_upper("1"));
  EXPECT_TRUE(is_lower("ab."));
}

// Expected values are what CPython's str.lower() and str.isdigit() give.
TEST(Text, LowerCaseUsesTheFullMappingAndTheFinalSigma) {
  // Sigma lowers to the final form only at the end of a word: after a letter and before a
  // non-letter, including before - or '. A lone capital sigma lowers to the plain form.
  const std::pair<std::string, std::string> cases[] = {
      {"İstanbul", "i̇stanbul"},  // İ -> i + combining dot
      {"ΟΔΟΣ", "οδος"},         {"ΣΑΣ ΑΣ.", "σας ας."}, {"Σ", "σ"},
      {"aΣ-b", "aς-b"},         {"ΑΣ'", "ας'"},
  };
  for (const auto& [text, lower] : cases) EXPECT_EQ(to_lower(text), lower) << text;
}

TEST(Text, DigitsAreWhatIsdigitAccepts) {
  // Some code points other than ASCII digits are accepted and some number-like ones are rejected,
  // so membership cannot be judged from appearance.
  const std::pair<char32_t, bool> cases[] = {
      {U'7', true},       {U'\u0663', true},  {U'\u00B2', true},     {U'\u2460', true},
      {U'\u24EA', true},  {U'\u1369', true},  {U'\U0001F10A', true}, {U'\u2072', false},
      {U'\u2073', false}, {U'\u00BD', false}, {U'\u0BF0', false},    {U'x', false},
  };
  // On failure, std::hex prints the code point in hexadecimal to name the failing case.
  for (const auto& [cp, digit] : cases)
    EXPECT_EQ(is_digit(cp), digit) << std::hex << static_cast<std::uint32_t>(cp);
}

TEST(PyText, ValuesReadAsPythonPrintsThem) {
  EXPECT_EQ(py_repr(Json::array({"difficulty", "tags"})), "['difficulty', 'tags']");
  EXPECT_EQ(py_repr(Json::parse(R"({"a": [1, 2.0, null, true]})")), "{'a': [1, 2.0, None, True]}");
  // A string holding a single quote is printed in double quotes, as Python's repr does.
  EXPECT_EQ(py_repr(Json("it's")), "\"it's\"");
  // py_str gives a string's bare text, so an empty string stays empty with no quotes.
  EXPECT_EQ(py_str(Json("")), "");
  EXPECT_EQ(py_str(Json(nullptr)), "None");
}

// Only the first code point is uppercased, and all the rest are lowercased, so "hIGH" becomes
// "High"; a leading digit or sign is left as it is.
TEST(Capitalize, FirstCodePointUpperRestLowerLikePython) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"high", "High"},           {"hIGH", "High"},     {"", ""}, {"9am", "9am"},
      {"-low", "-low"},  // no arithmetic on a non-letter
      {"\u00e9LAN", "\u00c9lan"}, {"\u00fc", "\u00dc"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(capitalize(text), expected) << text;
}

}  // namespace
}  // namespace ks
