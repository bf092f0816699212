/*
 * Picks lesson texts from the library's lesson items while avoiding repeats. The gatherers filter
 * items by difficulty, by pattern or by the "general" tag, enrich each kept item in place and
 * return pointers into library.lesson_items. The choosers reduce those items to texts, prefer
 * texts not in recent_sentences, draw one and record it in that bounded history. The general
 * lesson falls back to library sentences, and to an empty string when those are empty too.
 */
#include "engine/lesson_choosers.hpp"

#include <algorithm>

#include "engine/lesson_text.hpp"

namespace ks {
namespace {

bool has_tag(const Json& item, std::string_view tag) {
  // A missing or non-array "tags" means untagged; tags that are not strings are ignored.
  const auto tags = item.find("tags");
  if (tags == item.end() || !tags->is_array()) return false;
  return std::any_of(tags->begin(), tags->end(),
                     [&](const Json& t) { return t.is_string() && t.get<std::string>() == tag; });
}

bool list_contains(const Json& item, const char* key, std::string_view pattern) {
  const auto list = item.find(key);
  if (list == item.end() || !list->is_array()) return false;
  return std::any_of(list->begin(), list->end(), [&](const Json& entry) {
    return entry.is_string() && entry.get<std::string>() == pattern;
  });
}

// Enriches every object item that passes `keep` and returns pointers to them, in order.
template <class Keep>
LessonItemRefs gather_items(Json& lesson_items, Keep keep) {
  // The pointers point into library.lesson_items, so they dangle if that array is resized or
  // replaced.
  LessonItemRefs gathered;
  if (!lesson_items.is_array()) return gathered;
  for (Json& item : lesson_items)
    if (item.is_object() && keep(item)) gathered.push_back(&enrich_lesson_item(item));
  return gathered;
}

void add_text_of(const Json& item, std::vector<std::string>& texts) {
  if (!item.is_object()) return;
  const auto text = item.find("text");
  if (text != item.end() && text->is_string()) texts.push_back(text->get<std::string>());
}

std::vector<std::string> texts_of(const LessonItemRefs& items) {
  std::vector<std::string> texts;
  for (const Json* item : items) add_text_of(*item, texts);
  return texts;
}

}  // namespace

std::optional<std::string> LessonChoosers::choose_from_texts(
    const std::vector<std::string>& texts) {
  if (texts.empty()) return std::nullopt;
  std::vector<std::string> fresh;
  for (const auto& text : texts)
    if (std::find(recent_sentences.begin(), recent_sentences.end(), text) == recent_sentences.end())
      fresh.push_back(text);
  // When every text was used recently, a repeat is allowed rather than returning nothing.
  const auto& pool = fresh.empty() ? texts : fresh;
  std::string chosen = pool[random.index(pool.size())];
  recent_sentences.push_back(chosen);
  // Trims the oldest entries so the history never exceeds RECENT_SENTENCES_LIMIT.
  while (recent_sentences.size() > RECENT_SENTENCES_LIMIT)
    recent_sentences.erase(recent_sentences.begin());
  return chosen;
}

std::optional<std::string> LessonChoosers::choose_from_items(const LessonItemRefs& items) {
  return choose_from_texts(texts_of(items));
}

std::optional<std::string> LessonChoosers::choose_from_items(const Json& items) {
  std::vector<std::string> texts;
  if (items.is_array())
    for (const Json& item : items) add_text_of(item, texts);
  return choose_from_texts(texts);
}

LessonItemRefs LessonChoosers::get_items_by_difficulty(std::string_view difficulty) {
  return gather_items(library.lesson_items, [&](const Json& item) {
    const auto value = item.find("difficulty");
    return value != item.end() && value->is_string() && value->get<std::string>() == difficulty;
  });
}

LessonItemRefs LessonChoosers::get_items_containing_pattern(std::string_view pattern) {
  LessonItemRefs matching;
  // Every object item is enriched before its "digraphs" and "trigraphs" lists are read; a match in
  // either list counts.
  for (Json* item : gather_items(library.lesson_items, [](const Json&) { return true; }))
    if (list_contains(*item, "digraphs", pattern) || list_contains(*item, "trigraphs", pattern))
      matching.push_back(item);
  return matching;
}

std::string LessonChoosers::get_lesson_by_difficulty(std::string_view difficulty) {
  if (auto chosen = choose_from_items(get_items_by_difficulty(difficulty))) return *chosen;
  return get_general_lesson_text();
}

std::string LessonChoosers::get_general_lesson_text() {
  auto general =
      gather_items(library.lesson_items, [](const Json& item) { return has_tag(item, "general"); });
  if (auto chosen = choose_from_items(general)) return *chosen;
  // An empty string results only when no general item has a text and the library sentence list is
  // empty.
  if (library.sentences.empty()) return "";
  return random.choice(library.sentences);
}

std::string LessonChoosers::get_fresh_general_lesson(const std::string& current_target) {
  auto general =
      gather_items(library.lesson_items, [](const Json& item) { return has_tag(item, "general"); });
  std::vector<std::string> other_than_target;
  // Texts equal to current_target are removed first, so that sentence comes back only through the
  // final general-lesson fallback.
  for (auto& text : texts_of(general))
    if (text != current_target) other_than_target.push_back(std::move(text));
  std::vector<std::string> fresh;
  for (const auto& text : other_than_target)
    if (std::find(recent_sentences.begin(), recent_sentences.end(), text) == recent_sentences.end())
      fresh.push_back(text);
  // Both lists leave the sentence just typed out; recency only narrows the first.
  if (auto chosen = choose_from_texts(fresh.empty() ? other_than_target : fresh)) return *chosen;
  return get_general_lesson_text();
}

}  // namespace ks
