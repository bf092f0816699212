/*
 * Pins the built lesson library: its 55 items with their text, tags and difficulty, the fallback
 * sentences, the digraph sentences and words, the baseline prompts, and the submission endpoints
 * built from the service base.
 */
#include "core/lesson_library.hpp"

#include <gtest/gtest.h>

#include <map>

#include "core/constants.hpp"

namespace ks {
namespace {

TEST(LessonLibrary, HoldsTheIndividualItemsThenTheExpandedBatches) {
  const LessonLibrary library = build_lesson_library();
  const Json& items = library.lesson_items;
  // Fixed indices pin the order of individual items followed by expanded batches; inserting or
  // moving an entry breaks these checks.
  ASSERT_EQ(items.size(), 55u);
  // The dump also pins the key order: text, tags, difficulty, has_punctuation, has_capitals.
  EXPECT_EQ(dumps(items[18]),
            R"({"text": "Take your time with each key.", "tags": ["general", "easy", "short"], )"
            R"("difficulty": "easy", "has_punctuation": true, "has_capitals": true})");
  EXPECT_EQ(items[16]["tags"], Json({"general", "punctuation", "apostrophe", "hard"}));
  EXPECT_EQ(items[17]["text"], "Bright vixens jump dozy fowl quack.");
  EXPECT_EQ(items[28]["text"], "WPM stands for Words Per Minute.");
  EXPECT_EQ(items[29]["difficulty"], "medium");
  EXPECT_EQ(items[45]["tags"], Json({"general", "hard", "punctuation"}));
  EXPECT_EQ(items[54]["text"],
            "A consistent starting position makes adaptive feedback more reliable.");
}

TEST(LessonLibrary, DifficultyTotalsAndGeneralTag) {
  const LessonLibrary library = build_lesson_library();
  std::map<std::string, int> per_difficulty;
  for (const Json& item : library.lesson_items) {
    // Every item's first tag is 'general', and the difficulties total 16 + 24 + 15 = 55, matching
    // the item count.
    ++per_difficulty[item["difficulty"].get<std::string>()];
    EXPECT_EQ(item["tags"][0], "general") << item["text"];
  }
  EXPECT_EQ(per_difficulty,
            (std::map<std::string, int>{{"easy", 16}, {"medium", 24}, {"hard", 15}}));
}

TEST(LessonLibrary, FallbackSentencesPatternMaterialAndBaselinePrompts) {
  const LessonLibrary library = build_lesson_library();
  ASSERT_EQ(library.sentences.size(), 8u);
  EXPECT_EQ(library.sentences.front(), "The quick brown fox jumps over the lazy dog.");
  EXPECT_EQ(library.sentences.back(), "Bright vixens jump dozy fowl quack.");
  EXPECT_EQ(
      dumps(library.digraph_sentences),
      R"({"az": ["Amazing lazy zebras zigzag across zones.", "Jazz amazes lazy wizards."], )"
      R"("do": ["Dogs do donuts down old roads.", "Do good deeds daily."], )"
      R"("mp": ["Jumping lamps shimmer in damp rooms.", "Simple examples improve typing."]})");
  EXPECT_EQ(dumps(library.digraph_words),
            R"({"az": ["amazing", "lazy", "hazard", "zebra"], "do": ["dog", "done", "doing", )"
            R"("door"], "mp": ["jump", "lamp", "simple", "example"]})");
  // Exactly three prompts, compared in this order.
  EXPECT_EQ(library.baseline_prompts,
            (std::vector<std::string>{
                "Type at a steady pace.", "Typing practice works best with steady attention.",
                "Complex phrases challenge rhythm, accuracy, and recovery."}));
}

TEST(Constants, EndpointsExtendTheServiceOrigin) {
  // The base only has to start with https; each endpoint is the base plus its own path under
  // /functions/v1/.
  const std::string base = SUBMISSION_SERVICE_BASE_URL;
  EXPECT_EQ(base.rfind("https://", 0), 0u);
  EXPECT_EQ(std::string(CREATE_SUBMISSION_UPLOAD_URL),
            base + "/functions/v1/create-submission-upload");
  EXPECT_EQ(std::string(CONFIRM_SUBMISSION_URL), base + "/functions/v1/confirm-submission");
  EXPECT_EQ(std::string(APP_VERSION), "0.1.7-beta");
}

}  // namespace
}  // namespace ks
