/*
 * Tests analyze_lesson_text, which lower-cases the letters of a text, drops everything else and
 * lists consecutive letter pairs and triples. It also sets punctuation and capital flags and a
 * length class counted in words. enrich_lesson_item writes that analysis into a lesson item, and
 * pattern_appears_in_lesson_text checks containment against the same letter stream.
 */
#include "engine/lesson_text.hpp"

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(AnalyzeLessonText, PairsAndTriplesRunAcrossBlanks) {
  // Blanks are dropped before pairing, so "a dog" gives ad across the gap.
  EXPECT_EQ(dumps(analyze_lesson_text("a dog")),
            R"({"digraphs": ["ad", "do", "og"], "trigraphs": ["ado", "dog"], )"
            R"("has_punctuation": false, "has_capitals": false, "length": "short"})");
}

TEST(AnalyzeLessonText, LettersFollowUnicodeAndDropEverythingElse) {
  // Letters beyond ASCII are kept and lower-cased (Ç becomes ç). Digits, commas and blanks are
  // dropped, and a single letter yields empty lists.
  const Json analysis = analyze_lesson_text("Ça, 1 vä!");
  EXPECT_EQ(analysis["digraphs"], Json({"ça", "av", "vä"}));
  EXPECT_EQ(analysis["trigraphs"], Json({"çav", "avä"}));
  EXPECT_TRUE(analysis["has_capitals"]);
  EXPECT_TRUE(analysis["has_punctuation"]);
  EXPECT_EQ(lesson_letters("Ö-ÿ 2"), "öÿ");
  const Json short_text = analyze_lesson_text("I");
  EXPECT_EQ(short_text["digraphs"], Json::array());
  EXPECT_EQ(short_text["trigraphs"], Json::array());
}

TEST(AnalyzeLessonText, PunctuationIsElevenMarks) {
  // These eleven ASCII marks set the punctuation flag; the ellipsis and the en dash do not.
  // Capitals are detected beyond ASCII too.
  for (const char* mark : {".", ",", "!", "?", ";", ":", "'", "\"", "(", ")", "-"})
    EXPECT_TRUE(analyze_lesson_text(std::string("ab") + mark)["has_punctuation"]) << mark;
  for (const char* other : {"@", "&", "/", "_", "*", "…", "–"})
    EXPECT_FALSE(analyze_lesson_text(std::string("Ab") + other)["has_punctuation"]) << other;
  EXPECT_TRUE(analyze_lesson_text("émile Édith")["has_capitals"]);
  EXPECT_FALSE(analyze_lesson_text("all lower 123")["has_capitals"]);
}

TEST(AnalyzeLessonText, LengthClassCountsWords) {
  // Five words or fewer is short, six to nine is medium and ten is long. Any whitespace separates
  // words, and leading or trailing runs add none.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "short"},
      {"one two three four five", "short"},
      {"one two three four five six", "medium"},
      {"  one\ttwo\n three   four five six seven eight nine ", "medium"},
      {"one two three four five six seven eight nine ten", "long"},
  };
  for (const auto& [text, length] : cases)
    EXPECT_EQ(analyze_lesson_text(text)["length"], length) << text;
}

TEST(EnrichLessonItem, ReplacesFlagsInPlaceAndAppendsDerivedFields) {
  Json item = {{"text", "a dog"},
               {"tags", {"general"}},
               {"difficulty", "easy"},
               {"has_punctuation", true},
               {"has_capitals", true}};
  // The item is changed in place and returned by reference. Existing flag keys keep their position
  // with new values, and the derived keys are appended.
  Json& same = enrich_lesson_item(item);
  EXPECT_EQ(&same, &item);
  EXPECT_EQ(dumps(item),
            R"({"text": "a dog", "tags": ["general"], "difficulty": "easy", )"
            R"("has_punctuation": false, "has_capitals": false, "digraphs": ["ad", "do", "og"], )"
            R"("trigraphs": ["ado", "dog"], "length": "short"})");

  // A non-object, non-string text or missing text leaves the item exactly as it was.
  for (Json damaged : {Json("a dog"), Json{{"text", 5}}, Json{{"tags", {"general"}}}}) {
    const Json before = damaged;
    enrich_lesson_item(damaged);
    EXPECT_EQ(damaged, before);
  }
}

TEST(PatternAppearsInLessonText, ContainmentIgnoresCaseBlanksAndPunctuation) {
  // The pattern is trimmed and case-folded, and the text loses case, blanks and punctuation. A
  // blank inside the pattern is kept, so "e c" misses.
  const Json text = "The cat's hat.";
  EXPECT_EQ(pattern_appears_in_lesson_text("Th", text), true);
  EXPECT_EQ(pattern_appears_in_lesson_text("  tH ", text), true);
  EXPECT_EQ(pattern_appears_in_lesson_text("ec", text), true);   // across the blank
  EXPECT_EQ(pattern_appears_in_lesson_text("tsh", text), true);  // across the apostrophe
  EXPECT_EQ(pattern_appears_in_lesson_text("e c", text), false);
  EXPECT_EQ(pattern_appears_in_lesson_text("dog", text), false);
  EXPECT_EQ(pattern_appears_in_lesson_text("ÄB", "xäbx"), true);
}

TEST(PatternAppearsInLessonText, UnusableArgumentsGiveNoAnswer) {
  // A null, empty, blank-only or non-string pattern, or non-string text, gives no answer rather
  // than false.
  const std::vector<std::pair<Json, Json>> cases = {
      {Json(), "text"}, {"", "text"},   {"  \t", "text"}, {5, "text"},
      {{"th"}, "text"}, {"th", Json()}, {"th", 3},
  };
  for (const auto& [pattern, text] : cases)
    EXPECT_EQ(pattern_appears_in_lesson_text(pattern, text), std::nullopt)
        << dumps(pattern) << " " << dumps(text);
}

}  // namespace
}  // namespace ks
