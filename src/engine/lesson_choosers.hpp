#pragma once
// Picks lesson sentences from the library uniformly at random while steering clear of
// the last five sentences chosen, which every chooser shares.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/lesson_library.hpp"
#include "support/json.hpp"
#include "support/random.hpp"

namespace ks {

// Lesson items gathered from the library: pointers into library.lesson_items, already
// enriched in place. They stay valid while the array is not resized, i.e. for the whole run.
using LessonItemRefs = std::vector<Json*>;

inline constexpr std::size_t RECENT_SENTENCES_LIMIT = 5;

struct LessonChoosers {
  LessonLibrary& library;
  std::vector<std::string>& recent_sentences;  // oldest first, at most RECENT_SENTENCES_LIMIT
  Random& random;

  // Uniform choice among the texts not in recent_sentences (all texts when every one is
  // recent); repeats count as separate entries. The chosen text joins recent_sentences.
  // nullopt for an empty list.
  std::optional<std::string> choose_from_texts(const std::vector<std::string>& texts);
  // The same over the items' texts; items without a text string are passed over.
  std::optional<std::string> choose_from_items(const LessonItemRefs& items);
  std::optional<std::string> choose_from_items(const Json& items);

  LessonItemRefs get_items_by_difficulty(std::string_view difficulty);
  // Items whose digraphs or trigraphs contain exactly `pattern` (no case folding).
  LessonItemRefs get_items_containing_pattern(std::string_view pattern);

  // A sentence of that difficulty, or the general lesson when the library has none.
  std::string get_lesson_by_difficulty(std::string_view difficulty);
  // A sentence tagged "general"; the fallback pangrams (recency untouched) when none exists.
  std::string get_general_lesson_text();
  // A general sentence other than current_target and not recently chosen; failing that one
  // other than current_target; failing that the general lesson.
  std::string get_fresh_general_lesson(const std::string& current_target);
};

}  // namespace ks
