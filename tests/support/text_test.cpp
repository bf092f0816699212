#include "support/text.hpp"

#include <gtest/gtest.h>

#include "support/capitalize.hpp"
#include "support/pytext.hpp"

namespace ks {
namespace {

TEST(Text, CountsAndSlicesCodePoints) {
  const std::string s = "h\xC3\xA9llo \xF0\x9F\x98\x80!";  // "héllo 😀!"
  EXPECT_EQ(text_length(s), 8u);
  EXPECT_EQ(char_at(s, 1), "\xC3\xA9");
  EXPECT_EQ(char_at(s, -2), "\xF0\x9F\x98\x80");
  EXPECT_EQ(char_at(s, 8), "");
  EXPECT_EQ(slice(s, 0, 2), "h\xC3\xA9");
  EXPECT_EQ(slice(s, -2, 100), "\xF0\x9F\x98\x80!");
  EXPECT_EQ(slice(s, 5, 3), "");
  EXPECT_EQ(slice_from(s, 6), "\xF0\x9F\x98\x80!");
}

TEST(Text, StripsUnicodeWhiteSpace) {
  EXPECT_EQ(strip("  a b \t\r\n"), "a b");
  EXPECT_EQ(strip("\xC2\xA0x\xE3\x80\x80"), "x");  // no-break space, ideographic space
  EXPECT_EQ(strip(""), "");
  EXPECT_EQ(strip(" \n "), "");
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

TEST(PyText, ValuesReadAsPythonPrintsThem) {
  EXPECT_EQ(py_repr(Json::array({"difficulty", "tags"})), "['difficulty', 'tags']");
  EXPECT_EQ(py_repr(Json::parse(R"({"a": [1, 2.0, null, true]})")), "{'a': [1, 2.0, None, True]}");
  EXPECT_EQ(py_repr(Json("it's")), "\"it's\"");
  EXPECT_EQ(py_str(Json("")), "");
  EXPECT_EQ(py_str(Json(nullptr)), "None");
}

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
