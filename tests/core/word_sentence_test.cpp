/*
 * Checks build_sentence_from_words, which draws words and a sentence shape from a ScriptedRandom
 * that replays queued answers in order. The samples pick the word order, the indices pick the
 * shape and its phrases, and an empty word list takes a fallback sentence by index.
 */
#include "core/word_sentence.hpp"

#include <gtest/gtest.h>

#include "testing/scripted_random.hpp"

namespace ks {
namespace {

const std::vector<std::string> FALLBACK = {"The quick brown fox.", "Pack my box."};
const std::vector<std::string> WORDS = {"jump", "lamp", "simple"};

TEST(WordSentence, ShapesFromTheExamples) {
  ScriptedRandom random;
  // Both calls use the same sample order over the three words, 0, 1 and 2.
  random.samples = {{0, 1, 2}, {0, 1, 2}};
  random.indices = {1, 1, 3, 2};  // shape 2, "Try typing", "carefully"; then shape 3
  EXPECT_EQ(build_sentence_from_words(WORDS, FALLBACK, random),
            "Try typing jump lamp and simple carefully.");
  EXPECT_EQ(build_sentence_from_words(WORDS, FALLBACK, random),
            "Jump lamp simple can help improve your typing flow.");
}

TEST(WordSentence, SamplesBetweenThreeAndFiveWordsInRandomOrder) {
  const std::vector<std::string> words = {"a", "b", "c", "d", "e", "f"};
  ScriptedRandom random;
  // The integer 4 picks how many of the six words to use, and the sample 5, 0, 3, 1 orders them as
  // f a d b.
  random.integers = {4};
  random.samples = {{5, 0, 3, 1}};
  random.indices = {0, 4, 2};  // shape 1, "Keep practicing", "at a steady pace"
  EXPECT_EQ(build_sentence_from_words(words, FALLBACK, random),
            "Keep practicing f a d b at a steady pace.");
  random.indices = {3, 0};  // shape 4, "Practice typing"
  EXPECT_EQ(build_sentence_from_words({"go"}, FALLBACK, random),
            "Practice typing go to build consistency.");
}

TEST(WordSentence, NoWordsGiveAFallbackSentence) {
  ScriptedRandom random;
  random.indices = {1};
  // Index 1 picks the second fallback sentence.
  EXPECT_EQ(build_sentence_from_words({}, FALLBACK, random), "Pack my box.");
}

}  // namespace
}  // namespace ks
