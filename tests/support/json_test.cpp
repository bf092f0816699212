/*
 * Checks the JSON reader and writer against CPython's json module and against the nesting limit
 * kMaxJsonDepth. Fixture rows give the compact and indented output for each input, and, for
 * reading, either the value read or CPython's refusal message. Named cases cover insertion order,
 * integer versus float printing, building objects with JsonMembers, invalid UTF-8, refusal
 * messages CPython cannot produce, and deep nesting refused by both the reader and the writer.
 */
#include "support/json.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/json_lines.hpp"

namespace ks {
namespace {

// Reference bytes produced once by CPython's json.dumps (tests/fixtures/make_json_vectors.py).
TEST(JsonWriter, MatchesPythonDumpsOnEveryVector) {
  // KEYSTAVE_FIXTURES_DIR must be a string literal, because it is joined to the file name by
  // literal concatenation at compile time.
  const auto vectors = load_json_lines(KEYSTAVE_FIXTURES_DIR "/json_vectors.jsonl");
  // A lower bound on the row count stops an empty or truncated fixture from passing with no
  // checks.
  ASSERT_GE(vectors.size(), 40u);
  for (const auto& v : vectors) {
    const std::string input = v["input"];
    auto value = loads(input);
    ASSERT_TRUE(value) << input;
    EXPECT_EQ(dumps(*value), v["compact"].get<std::string>()) << input;
    EXPECT_EQ(dumps_indent(*value, 2), v["indent2"].get<std::string>()) << input;
    EXPECT_EQ(dumps_indent(*value, 4), v["indent4"].get<std::string>()) << input;
  }
}

TEST(JsonWriter, KeepsInsertionOrderAndIntegerTypes) {
  Json record;
  record["timestamp"] = 1.5;
  record["user"] = "Guest";
  // An integer 0 prints as 0, while the double 2.0 keeps its fraction and prints as 2.0.
  record["session_duration"] = 0;
  record["ratio"] = 2.0;
  EXPECT_EQ(dumps(record),
            R"({"timestamp": 1.5, "user": "Guest", "session_duration": 0, "ratio": 2.0})");
}

TEST(JsonMembers, BuildsTheSameObjectAsBraceListsInTheOrderAdded) {
  const Json big = Json::array({Json::object({{"x", 1.25}}), "\u00e9", nullptr});
  // Fewer reserved than added: growing past the reservation keeps every member intact.
  const Json built = JsonMembers(2).add("b", 1).add("a", big).add("c", "t\"x").take();
  EXPECT_EQ(dumps(built), dumps(Json{{"b", 1}, {"a", big}, {"c", "t\"x"}}));
  EXPECT_EQ(built.size(), 3u);
  EXPECT_EQ(built.at("a"), big);
  // With no reservation and no members, take still yields an empty object.
  EXPECT_EQ(dumps(JsonMembers(0).take()), "{}");
}

TEST(JsonWriter, InvalidUtf8BecomesReplacementCharacter) {
  // The literal is split because a 'b' directly after \xff would be read as part of the hex
  // escape.
  EXPECT_EQ(dumps(Json(std::string("a\xff"
                                   "b"))),
            "\"a\\ufffdb\"");
}

TEST(JsonReader, RejectsBrokenTextAndTellsObjectsApart) {
  EXPECT_FALSE(loads("{\"a\": "));
  EXPECT_FALSE(loads("garbage"));
  // A bare number is valid for loads, but loads_object accepts only objects.
  EXPECT_TRUE(loads("5"));
  EXPECT_FALSE(loads_object("5"));
  EXPECT_TRUE(loads_object("{}"));
}

}  // namespace
}  // namespace ks

namespace ks {
namespace {

// What CPython's json.loads makes of texts at the edges of the grammar
// (tests/fixtures/make_json_vectors.py): the same value, or a refusal in its words.
TEST(JsonReader, ReadsWhatPythonReadsAndRefusesWhatItRefuses) {
  const auto vectors = load_json_lines(KEYSTAVE_FIXTURES_DIR "/reading_vectors.jsonl");
  ASSERT_GE(vectors.size(), 50u);
  for (const auto& v : vectors) {
    const std::string input = v.at("input").get<std::string>();
    std::string refusal;
    // The two-argument form fills refusal; its success must agree with the one-argument form on
    // every input.
    const auto read = loads(input, refusal);
    EXPECT_EQ(read.has_value(), loads(input).has_value()) << input;
    if (v.at("read").is_null()) {
      EXPECT_FALSE(read) << input;
      EXPECT_EQ(refusal, v.at("refusal").get<std::string>()) << input;
    } else {
      ASSERT_TRUE(read) << input;
      EXPECT_EQ(dumps(*read), v.at("read").get<std::string>()) << input;
      // A successful read leaves the refusal empty.
      EXPECT_EQ(refusal, "") << input;
    }
  }
}

// Refusals json.loads cannot meet: bytes that are not UTF-8, and nesting beyond ours.
TEST(JsonReader, SaysWhyItRefusesWhatOnlyItRefuses) {
  // The outer bracket plus kMaxJsonDepth inner ones is one level over the limit, and the refusal
  // points at the first bracket past it.
  const struct {
    std::string input, refusal;
  } cases[] = {
      {"{\"a\": \"b\xff\"}", "Invalid UTF-8 byte at: line 1 column 9 (char 8)"},
      {"[" + std::string(kMaxJsonDepth, '[') + "]",
       "Nested deeper than 512 levels: line 1 column 513 (char 512)"},
  };
  for (const auto& c : cases) {
    std::string refusal;
    EXPECT_FALSE(loads(c.input, refusal));
    EXPECT_EQ(refusal, c.refusal);
  }
}

// nested(3) is "[[[]]]".
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonReader, RefusesNestingBeyondTheLimitWithoutExhaustingTheStack) {
  EXPECT_TRUE(loads(nested(kMaxJsonDepth)));
  EXPECT_FALSE(loads(nested(kMaxJsonDepth + 1)));
  // Far deeper than the limit; the test can only pass if reading stops with a refusal instead of
  // recursing through every level.
  const std::string hostile = "{\"x\": " + nested(60000) + ", \"user\": \"Guest\"}";
  EXPECT_FALSE(loads(hostile));
  // Unclosed braces nested 60000 deep must be refused without running out of stack as well.
  EXPECT_FALSE(loads_object("{\"a\": " + std::string(60000, '{')));
}

TEST(JsonWriter, RefusesValuesNestedBeyondTheLimit) {
  Json deep = Json::array();
  // Wrapping an empty array kMaxJsonDepth times gives kMaxJsonDepth + 1 levels, one more than
  // loads accepts above.
  for (int i = 0; i < kMaxJsonDepth; ++i) deep = Json::array({std::move(deep)});
  EXPECT_THROW(dumps(deep), JsonDepthError);
  EXPECT_THROW(dumps_indent(deep, 4), JsonDepthError);
  // Exactly at the limit, printing works and gives back the same text.
  EXPECT_EQ(dumps(*loads(nested(kMaxJsonDepth))), nested(kMaxJsonDepth));
}

}  // namespace
}  // namespace ks
