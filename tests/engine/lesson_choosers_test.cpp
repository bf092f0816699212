/*
 * Tests LessonChoosers, which pick lesson texts from a LessonLibrary, prefer texts that are not in
 * the shared recent list and append each pick to it. The fixture wires the built library, the
 * recent list and a ScriptedRandom into one chooser. Tests change all three after construction,
 * and the chooser sees the changes. Index draws are consumed from random.indices.
 */
#include "engine/lesson_choosers.hpp"

#include <gtest/gtest.h>

#include "engine/lesson_text.hpp"
#include "testing/scripted_random.hpp"

namespace ks {
namespace {

// Both flags are set true here; enrichment recomputes them from the text.
Json general_item(const std::string& text, const std::string& difficulty = "easy") {
  return Json{{"text", text},
              {"tags", {"general", difficulty}},
              {"difficulty", difficulty},
              {"has_punctuation", true},
              {"has_capitals", true}};
}

class LessonChoosersTest : public ::testing::Test {
 protected:
  LessonLibrary library = build_lesson_library();
  std::vector<std::string> recent;
  ScriptedRandom random;
  // Declared after the three members it takes, so those are built before the chooser.
  LessonChoosers choosers{library, recent, random};

  // Replaces the whole item list with general easy items made from the given texts.
  void use_items(std::initializer_list<const char*> texts) {
    library.lesson_items = Json::array();
    for (const char* text : texts) library.lesson_items.push_back(general_item(text));
  }
};

TEST_F(LessonChoosersTest, ChoosesAmongFreshEntriesKeepingRepeats) {
  // Recency filtering keeps duplicates, and the drawn index counts into the filtered list. Index 2
  // of a, a, c is c, and index 1 of a, a is a once c has become recent.
  recent = {"b"};
  random.indices = {2};
  EXPECT_EQ(choosers.choose_from_texts({"a", "b", "a", "c"}), "c");  // fresh: a, a, c
  random.indices = {1};
  EXPECT_EQ(choosers.choose_from_texts({"a", "b", "a", "c"}), "a");  // fresh: a, a
  EXPECT_EQ(recent, (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(LessonChoosersTest, IgnoresRecencyWhenEveryEntryIsRecent) {
  // When every entry is recent the draw covers the whole list. Recent holds at most five entries,
  // and the oldest is dropped on overflow.
  recent = {"a", "b", "c", "d", "e"};
  random.indices = {1};
  EXPECT_EQ(choosers.choose_from_texts({"c", "a"}), "a");
  EXPECT_EQ(recent, (std::vector<std::string>{"b", "c", "d", "e", "a"}));
  random.indices = {0};
  EXPECT_EQ(choosers.choose_from_texts({"new"}), "new");
  EXPECT_EQ(recent, (std::vector<std::string>{"c", "d", "e", "a", "new"}));
}

TEST_F(LessonChoosersTest, EmptyListsChooseNothingAndDrawNothing) {
  recent = {"a"};
  EXPECT_EQ(choosers.choose_from_texts({}), std::nullopt);
  EXPECT_EQ(choosers.choose_from_items(LessonItemRefs{}), std::nullopt);
  // Bare strings and entries with non-string text are skipped, which leaves nothing to choose.
  EXPECT_EQ(choosers.choose_from_items(Json::array({"loose text", Json{{"text", 4}}})),
            std::nullopt);
  EXPECT_EQ(random.draws, 0);
  EXPECT_EQ(recent, (std::vector<std::string>{"a"}));
}

TEST_F(LessonChoosersTest, ChoosesFromItemTexts) {
  const Json items = Json::array(
      {"not an item", general_item("One."), Json{{"tags", {"general"}}}, general_item("Two.")});
  // Index 1 counts only usable items, so it lands on Two. rather than on the second raw entry.
  random.indices = {1};
  EXPECT_EQ(choosers.choose_from_items(items), "Two.");
  random.indices = {0};
  // In the built library the hard list starts at item 11.
  EXPECT_EQ(choosers.choose_from_items(choosers.get_items_by_difficulty("hard")),
            library.lesson_items[11]["text"]);
}

TEST_F(LessonChoosersTest, ItemsByDifficultyAreEnrichedLibraryItems) {
  // The returned pointers refer to the library's items, which are enriched in place as they are
  // gathered.
  const LessonItemRefs easy = choosers.get_items_by_difficulty("easy");
  ASSERT_EQ(easy.front(), &library.lesson_items[0]);  // the library's own item, not a copy
  EXPECT_EQ(library.lesson_items[0]["length"], "short");
  EXPECT_EQ(library.lesson_items[0]["digraphs"][0], "ty");
  EXPECT_FALSE(library.lesson_items[12].contains("length"));  // only gathered items are enriched

  // These counts hold for the built library, which has no expert items.
  const std::vector<std::pair<std::string, std::size_t>> totals = {
      {"easy", 16}, {"medium", 24}, {"hard", 15}, {"expert", 0}};
  for (const auto& [difficulty, count] : totals) {
    const LessonItemRefs items = choosers.get_items_by_difficulty(difficulty);
    ASSERT_EQ(items.size(), count) << difficulty;
    for (const Json* item : items) {
      EXPECT_EQ((*item)["difficulty"], difficulty);
      EXPECT_TRUE(item->contains("digraphs"));
    }
  }
}

TEST_F(LessonChoosersTest, PatternLookupIsExactWhileContainmentFoldsCase) {
  // The lookup does not fold the pattern's case, so Th finds nothing. Yet th returns exactly the
  // items whose text contains it once case, blanks and punctuation are ignored.
  EXPECT_TRUE(choosers.get_items_containing_pattern("Th").empty());
  const LessonItemRefs th = choosers.get_items_containing_pattern("th");
  ASSERT_FALSE(th.empty());
  std::size_t containing = 0;
  for (const Json& item : library.lesson_items)
    if (pattern_appears_in_lesson_text("Th", item["text"]) == true) ++containing;
  EXPECT_EQ(th.size(), containing);
  for (const Json* item : th)
    EXPECT_EQ(pattern_appears_in_lesson_text("Th", (*item)["text"]), true);

  const LessonItemRefs dog = choosers.get_items_containing_pattern("dog");
  ASSERT_EQ(dog.size(), 1u);
  EXPECT_EQ((*dog[0])["text"], "The quick brown fox jumps over the lazy dog.");
}

TEST_F(LessonChoosersTest, LessonByDifficultyFallsBackToTheGeneralLesson) {
  // Index 3 among medium items is library item 8. Expert has no items, so the general lesson is
  // used: index 54 lands on item 54, and that pick is still recorded in recent.
  random.indices = {3};
  EXPECT_EQ(choosers.get_lesson_by_difficulty("medium"), library.lesson_items[8]["text"]);
  random.indices = {54};
  EXPECT_EQ(choosers.get_lesson_by_difficulty("expert"), library.lesson_items[54]["text"]);
  EXPECT_EQ(recent.back(), library.lesson_items[54]["text"]);
}

TEST_F(LessonChoosersTest, GeneralLessonUsesFallbackSentencesWithoutRecency) {
  // With no item tagged general, the text comes from library.sentences and recent stays empty.
  library.lesson_items = Json::array({Json{{"text", "Untagged."}, {"tags", {"easy"}}}});
  random.indices = {2};
  EXPECT_EQ(choosers.get_general_lesson_text(), library.sentences[2]);
  EXPECT_TRUE(recent.empty());
}

TEST_F(LessonChoosersTest, FreshGeneralLessonAvoidsTargetAndRecent) {
  // Both the just-typed A. and the recent B. are excluded, which leaves C. whatever index is
  // drawn.
  use_items({"A.", "B.", "C."});
  recent = {"B."};
  for (std::size_t index : {0u, 1u, 2u}) {
    random.indices = {index};
    EXPECT_EQ(choosers.get_fresh_general_lesson("A."), "C.");
    recent = {"B."};
  }
}

TEST_F(LessonChoosersTest, FreshGeneralLessonNeverRepeatsTheSentenceJustTyped) {
  use_items({"A.", "B.", "C."});
  // Even when every item is recent, the just-typed sentence stays excluded, and the pick is still
  // recorded.
  for (std::size_t index : {0u, 1u, 2u, 3u}) {
    recent = {"B.", "C.", "A."};
    random.indices = {index};
    const std::string chosen = choosers.get_fresh_general_lesson("A.");
    EXPECT_NE(chosen, "A.");
    EXPECT_EQ(recent.back(), chosen);
  }
  // A library with a single item returns the just-typed sentence anyway.
  use_items({"A."});
  EXPECT_EQ(choosers.get_fresh_general_lesson("A."), "A.");  // nothing else to offer
}

}  // namespace
}  // namespace ks
