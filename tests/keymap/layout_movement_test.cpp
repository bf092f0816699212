/*
 * Checks that judging a character pair as movement-heavy against a compiled keyboard layout's key
 * positions gives the same verdict as the built-in table on US QWERTY. It also checks that other
 * layouts are judged by where their own keys sit. The pairs come from every text the lesson
 * library holds, so the US comparison covers what lessons can actually ask for.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/lesson_library.hpp"
#include "core/movement.hpp"
#include "keymap/compiled_layouts.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

using testing::compiled;

// Every two-character pair of every text the library can offer, and its pattern keys.
std::set<std::string> library_pairs() {
  const LessonLibrary library = build_lesson_library();
  std::vector<std::string> texts = library.sentences;
  // Baseline prompts join the sentences so that every source goes through the same pair loop
  // below.
  texts.insert(texts.end(), library.baseline_prompts.begin(), library.baseline_prompts.end());
  for (const auto& item : library.lesson_items) texts.push_back(item["text"].get<std::string>());
  // Both digraph tables map a pattern to a list of strings. The pattern is text too, so its own
  // pairs are collected along with those of its entries.
  for (const Json* table : {&library.digraph_sentences, &library.digraph_words}) {
    for (const auto& [pattern, entries] : table->items()) {
      texts.push_back(pattern);
      for (const auto& entry : entries) texts.push_back(entry.get<std::string>());
    }
  }
  std::set<std::string> pairs;
  for (const std::string& text : texts) {
    const long long length = static_cast<long long>(text_length(text));
    // For a text of length 4, the loop runs i = 0, 1, 2 and inserts three pairs. Texts shorter
    // than two add none, and the set drops pairs repeated across texts.
    for (long long i = 0; i + 1 < length; ++i) pairs.insert(slice(text, i, i + 2));
  }
  return pairs;
}

TEST(LayoutMovement, UsQwertyJudgesEveryLibraryPairAsTheClassicTable) {
  const auto& us = compiled("us").positions();
  const std::set<std::string> pairs = library_pairs();
  // The floor makes sure the library yields a broad sample, so the comparison cannot pass by
  // comparing almost nothing.
  ASSERT_GT(pairs.size(), 300u);
  std::size_t heavy = 0;
  for (const std::string& pair : pairs) {
    EXPECT_EQ(is_movement_heavy(pair, us), is_movement_heavy(pair)) << pair;
    heavy += is_movement_heavy(pair) ? 1 : 0;
  }
  // More than 50 heavy pairs shows that both verdicts are exercised, not only the light one.
  EXPECT_GT(heavy, 50u);
  // Every entry of the classic table must exist in the compiled US positions, since at throws
  // otherwise, and must sit at the same position.
  for (const auto& [character, position] : key_positions()) EXPECT_EQ(us.at(character), position);
}

TEST(LayoutMovement, OtherLayoutsMeasureTheirOwnKeys) {
  const struct {
    const char* layout;
    const char* pair;
    bool heavy;
  } cases[] = {
      {"us", "ed", false}, {"us(dvorak)", "ed", true},  // d is on the right hand
      {"us", "mp", true},  {"fr", "mp", false},         // AZERTY: m beside p
      {"us", "zt", true},  {"de", "zt", false},         // QWERTZ: z beside t
      {"fr", "1a", false}, {"fr(bepo)", "bé", false},   // digits on Shift count too
      {"de", "öl", false}, {"es", "ñp", false},
  };
  // Several rows pair a layout with a verdict that differs from another layout's verdict for the
  // same pair. A function that ignored the positions argument would fail them.
  for (const auto& c : cases)
    EXPECT_EQ(is_movement_heavy(c.pair, compiled(c.layout).positions()), c.heavy)
        << c.layout << " " << c.pair;
}

}  // namespace
}  // namespace ks
