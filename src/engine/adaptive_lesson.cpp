/*
 * Builds the next adaptive lesson sentence by filling a pool of candidate texts and letting the
 * coverage gate pick one. mode_weights turns the three focus scores into shares.
 * build_adaptive_lesson_pool appends difficulty items, target-pattern texts, a movement sentence,
 * pattern sentences and flow sentences, and repeats each to set how much it weighs when one text
 * is later picked. get_adaptive_lesson joins these steps and falls back to the general lesson when
 * scores are missing, the pool is empty or the gate returns nothing.
 */
#include "engine/adaptive_lesson.hpp"

#include <algorithm>

#include "core/word_sentence.hpp"
#include "engine/target_coverage_gate.hpp"
#include "engine/weak_pairs.hpp"
#include "support/json_fields.hpp"

namespace ks {
namespace {

// Duplicates raise a text's odds in the later pick; a copy count of zero or below adds nothing.
void add_copies(std::vector<std::string>& pool, const std::string& text, long long copies) {
  for (long long i = 0; i < copies; ++i) pool.push_back(text);
}

// The list repeated `times` over, as a whole: a, b, a, b, ...
void add_list_times(std::vector<std::string>& pool, const std::vector<std::string>& list,
                    long long times) {
  for (long long i = 0; i < times; ++i) pool.insert(pool.end(), list.begin(), list.end());
}

// Items that are not objects or lack a string "text" are skipped, so the pool may grow by less
// than copies times the item count.
void add_item_texts(std::vector<std::string>& pool, const LessonItemRefs& items, long long copies) {
  for (const Json* item : items)
    if (item->is_object() && item->contains("text") && (*item)["text"].is_string())
      add_copies(pool, (*item)["text"].get<std::string>(), copies);
}

// The texts listed under the pattern in a pattern -> texts map; empty when absent.
std::vector<std::string> texts_for(const Json& map, const std::string& pattern) {
  std::vector<std::string> texts;
  if (!map.is_object()) return texts;
  const auto it = map.find(pattern);
  if (it == map.end() || !it->is_array()) return texts;
  for (const Json& text : *it)
    if (text.is_string()) texts.push_back(text.get<std::string>());
  return texts;
}

// Concatenates in the order of pairs, so a text listed under two weak pairs appears twice and is
// twice as likely to be picked.
std::vector<std::string> texts_for_all(const Json& map, const std::vector<std::string>& pairs) {
  std::vector<std::string> texts;
  for (const auto& pair : pairs) {
    const auto more = texts_for(map, pair);
    texts.insert(texts.end(), more.begin(), more.end());
  }
  return texts;
}

// Truncates toward zero, so 0.96 gives 0, and a share times 5 gives at most 5.
long long whole_part(double x) { return static_cast<long long>(x); }

}  // namespace

// Missing focus scores count as 0. Example: movement 2, pattern 1 and flow 1 give a total of 4 and
// shares of 0.5, 0.25 and 0.25.
std::optional<ModeWeights> mode_weights(const Json& scores) {
  if (!scores.is_object()) return std::nullopt;
  const double movement = number_at(scores, "movement_focus").value_or(0.0);
  const double pattern = number_at(scores, "pattern_focus").value_or(0.0);
  const double flow = number_at(scores, "flow_focus").value_or(0.0);
  const double total = movement + pattern + flow;
  if (total == 0) return std::nullopt;
  return ModeWeights{movement / total, pattern / total, flow / total};
}

std::vector<std::string> build_adaptive_lesson_pool(LessonChoosers& choosers,
                                                    const AdaptiveLessonRequest& request,
                                                    const ModeWeights& weights) {
  const LessonLibrary& library = choosers.library;
  // Only words and sentences filed under the weak pairs of the slowest transitions feed the
  // movement and pattern parts.
  const auto weak = weak_pairs(request.slowest);
  const auto movement_words = texts_for_all(library.digraph_words, weak);
  const auto pattern_sentences = texts_for_all(library.digraph_sentences, weak);

  std::vector<std::string> pool;
  add_item_texts(pool, choosers.get_items_by_difficulty(request.difficulty), 3);
  // An empty target string counts as no target. Each target text gets 5 copies, against 3 for each
  // difficulty item.
  if (request.target_pattern && !request.target_pattern->empty()) {
    const std::string& target = *request.target_pattern;
    add_item_texts(pool, choosers.get_items_containing_pattern(target), 5);
    add_list_times(pool, texts_for(library.digraph_sentences, target), 5);
    add_list_times(pool, texts_for(library.digraph_words, target), 5);
  }
  if (!movement_words.empty()) {
    const std::string sentence = build_sentence_from_words(
        movement_words, library.sentences, choosers.random, request.punctuation_mode);
    // At least one copy, even for a tiny movement share; a share of 0.5 gives 5 copies and a share
    // of 1 gives 10.
    add_copies(pool, sentence, std::max(1LL, whole_part(weights.movement * 10)));
  }
  if (!pattern_sentences.empty())
    add_list_times(pool, pattern_sentences, whole_part(weights.pattern * 5));
  // Flow sentences need no weak pairs, but they drop out when the flow share is below 0.2.
  add_list_times(pool, FLOW_SENTENCES, whole_part(weights.flow * 5));
  return pool;
}

std::string get_adaptive_lesson(LessonChoosers& choosers, EventLog& log,
                                const AdaptiveLessonRequest& request) {
  const auto weights = mode_weights(request.mode_scores);
  if (!weights) return choosers.get_general_lesson_text();
  const auto pool = build_adaptive_lesson_pool(choosers, request, *weights);
  if (pool.empty()) return choosers.get_general_lesson_text();
  // The target is passed so the gate can weigh coverage of it; a nullopt from the gate also leads
  // to the general lesson.
  const auto chosen =
      choose_from_texts_with_target_coverage(choosers, log, pool, request.target_pattern);
  return chosen ? *chosen : choosers.get_general_lesson_text();
}

}  // namespace ks
