#pragma once
// The fixed practice material: every sentence that can be offered as a lesson, the
// fallback pangrams, the per-pattern practice material and the baseline prompts.
#include <string>
#include <vector>

#include "support/json.hpp"

namespace ks {

struct LessonLibrary {
  // Array of lesson items, each an object with text, tags, difficulty, has_punctuation and
  // has_capitals in that order. Items stay JSON because lesson-text analysis writes its
  // derived fields into them for the rest of the run.
  Json lesson_items;
  std::vector<std::string> sentences;         // last-resort general sentences
  Json digraph_sentences;                     // object: two-letter pattern -> array of sentences
  Json digraph_words;                         // object: two-letter pattern -> array of words
  std::vector<std::string> baseline_prompts;  // easy, medium, hard
};

// The 18 individual items followed by the three batches expanded in order (55 items).
LessonLibrary build_lesson_library();

}  // namespace ks
