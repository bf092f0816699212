// Re-indenting compact JSON as bytes must print exactly what parsing and printing
// prints, and must decline every text it cannot vouch for.
#include "support/json_reindent.hpp"

#include <gtest/gtest.h>

#include "support/json.hpp"

namespace ks {
namespace {

// Reference output: the writer's own indented printing at indent 2, starting at the given nesting
// level.
std::string printed(const Json& value, int level) {
  std::string out;
  append_indented(out, value, 2, level);
  return out;
}

TEST(JsonReindent, PrintsWhatParsingAndPrintingPrintsOrDeclines) {
  struct Case {
    std::string text;
    bool taken;  // whether the byte path handles it
  };
  // Taken texts use only the writer's own spellings; declined ones are other spellings of valid
  // JSON, repeated keys at any depth, or text that is not JSON.
  const Case cases[] = {
      {R"({"a": 1, "b": [1, 2.5, -0.25], "c": {}, "d": [], "e": {"f": null}})", true},
      {R"([true, false, null, NaN, Infinity, -Infinity, "x"])", true},
      {R"({"t": "say \"hi\"\\ \n\r\t\b\f \u0000 \u001f \u007f \u00e9 \ud83d\ude00 \ud800"})", true},
      {R"([0.0, -0.0, 100.0, 0.001, 0.0001, 123456789012345.0, 1700000000.25])", true},
      {R"([0.30000000000000004, 1e-05, 1e+16, 5e-324, 1.7976931348623157e+308])", true},
      {R"([123456789012345678, -123456789012345678, 0, -5])", true},
      {R"([18446744073709551615, 9223372036854775807, -9223372036854775808])", true},
      {R"([1234567890123456789012])", false},
      {R"([[[[]]], [{}], {"k": [{"k": [1]}]}])", true},
      // Spellings the writer does not use: declined, then parsed and printed.
      {R"({"a":1})", false},
      {R"({"a": 1,"b": 2})", false},
      {R"({ "a": 1})", false},
      {R"([1.50])", false},
      {R"([1.0e3])", false},
      {R"([1E5])", false},
      {R"([0.00001])", false},
      {R"([-0])", false},
      {R"([0.30000000000000001])", false},
      {R"([12345678901234567.0])", false},
      {R"(["\/"])", false},
      {R"(["\u0041"])", false},
      {R"(["\u000a"])", false},
      {R"(["\u00E9"])", false},
      {"[\"\xc3\xa9\"]", false},
      {R"({"a": 1, "a": 2})", false},
      {R"({"x": {"a": 1, "b": {"a": 3}, "a": 2}})", false},
      // Not JSON at all: declined, and parsing fails too.
      {R"({"a": 1)", false},
      {R"({"a": 1}})", false},
      {R"(["\u12"])", false},
      {R"([01])", false},
      {R"([1.])", false},
      {R"([-])", false},
      {R"(["open)", false},
      {"", false},
  };
  for (const Case& c : cases) {
    // Level 2 checks that indentation continues correctly from a deeper starting level.
    for (const int level : {0, 2}) {
      // The prefix shows the call appends to out; on a decline out must still be exactly the
      // prefix, so nothing partial may be written.
      std::string out = "kept|";
      const bool taken = reindent_compact_json(out, c.text, 2, level);
      EXPECT_EQ(taken, c.taken) << c.text;
      // Parsed even when declined; only a taken text must parse, and its output must match
      // printing the parsed value.
      const auto parsed = loads(c.text);
      if (taken) {
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(out, "kept|" + printed(*parsed, level)) << c.text;
      } else {
        EXPECT_EQ(out, "kept|") << c.text;
      }
    }
  }
}

// The repeat of k7 comes 33 members after the first, so the duplicate check has to remember every
// earlier key of the object.
TEST(JsonReindent, ManyKeysAreCheckedForRepeats) {
  std::string distinct = "{";
  // Builds {"k0": 1, "k1": 1, ...} with comma-space separators, a spelling the byte path accepts.
  for (int i = 0; i < 40; ++i) distinct += (i ? ", \"k" : "\"k") + std::to_string(i) + "\": 1";
  std::string repeated = distinct + ", \"k7\": 2}";
  distinct += "}";
  std::string out;
  EXPECT_TRUE(reindent_compact_json(out, distinct, 2, 0));
  EXPECT_EQ(out, printed(*loads(distinct), 0));
  out.clear();
  EXPECT_FALSE(reindent_compact_json(out, repeated, 2, 0));
}

TEST(JsonReindent, DropsAndCapturesTopLevelMembersOnly) {
  const std::string text =
      R"({"user": "Zo\u00eb", "digraphs": [{"digraph": "th"}], "x": {"digraphs": 1, "user": 2}})";
  // Asks the byte path to leave out the top-level member digraphs and hand back the raw text of
  // the top-level user.
  ReindentTop top{.drop_key = "digraphs", .capture_key = "user"};
  std::string out;
  ASSERT_TRUE(reindent_compact_json(out, text, 2, 1, &top));
  // The nested object x keeps its own digraphs and user, so only top-level members are dropped or
  // captured.
  Json expected = *loads(text);
  expected.erase("digraphs");
  EXPECT_EQ(out, printed(expected, 1));
  EXPECT_TRUE(top.captured_found);
  // The capture is the value's bytes as written: quotes kept and the escape left unexpanded.
  EXPECT_EQ(top.captured, R"("Zo\u00eb")");

  // The only member dropped leaves an empty object; a missing capture is reported.
  out.clear();
  // top is reused, and this call resets captured_found because the text has no user.
  ASSERT_TRUE(reindent_compact_json(out, R"({"digraphs": []})", 2, 1, &top));
  EXPECT_EQ(out, "{}");
  EXPECT_FALSE(top.captured_found);
}

TEST(JsonReindent, DeclinesNestingTheWriterRefuses) {
  // kMaxJsonDepth nested empty arrays, which loads accepts.
  const std::string deep = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  std::string out;
  EXPECT_TRUE(reindent_compact_json(out, deep, 2, 0));
  out.clear();
  // Starting at level 1 adds one to the depth, so the same text goes past the limit and is
  // declined.
  EXPECT_FALSE(reindent_compact_json(out, deep, 2, 1));
  // The writer throws for the same input at level 1, so declining matches what printing would do.
  EXPECT_THROW(printed(*loads(deep), 1), JsonDepthError);
}

}  // namespace
}  // namespace ks
