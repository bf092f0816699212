#include "engine/lesson_text.hpp"

#include <unordered_map>

#include "support/text.hpp"

namespace ks {
namespace {

bool is_lesson_punctuation(char32_t cp) {
  static constexpr std::u32string_view marks = U".,!?;:'\"()-";
  return marks.find(cp) != std::u32string_view::npos;
}

// Every run of `size` adjacent code points, in order, with repeats.
Json runs_of(const std::u32string& letters, std::size_t size) {
  Json runs = Json::array();
  for (std::size_t i = 0; i + size <= letters.size(); ++i)
    runs.push_back(encode_utf8(std::u32string_view(letters).substr(i, size)));
  return runs;
}

const char* length_class(std::string_view text) {
  const auto words = split_whitespace(text).size();
  if (words <= 5) return "short";
  return words <= 9 ? "medium" : "long";
}

}  // namespace

std::string lesson_letters(std::string_view text) {
  std::u32string letters;
  for (char32_t cp : decode_utf8(to_lower(text)))
    if (is_letter(cp)) letters += cp;
  return encode_utf8(letters);
}

Json analyze_lesson_text(std::string_view text) {
  const std::u32string letters = decode_utf8(lesson_letters(text));
  bool has_punctuation = false;
  bool has_capitals = false;
  for (char32_t cp : decode_utf8(text)) {
    has_punctuation = has_punctuation || is_lesson_punctuation(cp);
    has_capitals = has_capitals || is_upper(encode_utf8(cp));
  }
  Json analysis = Json::object();
  analysis["digraphs"] = runs_of(letters, 2);
  analysis["trigraphs"] = runs_of(letters, 3);
  analysis["has_punctuation"] = has_punctuation;
  analysis["has_capitals"] = has_capitals;
  analysis["length"] = length_class(text);
  return analysis;
}

Json& enrich_lesson_item(Json& item) {
  if (!item.is_object()) return item;
  const auto text = item.find("text");
  if (text == item.end() || !text->is_string()) return item;
  // The same library items are enriched for every lesson chosen; their analyses are
  // kept by text (a bounded number, the library and the texts built from words).
  thread_local std::unordered_map<std::string, Json> analyses;
  const std::string& key = text->get_ref<const std::string&>();
  auto known = analyses.find(key);
  if (known == analyses.end()) {
    if (analyses.size() >= 4096) analyses.clear();
    known = analyses.emplace(key, analyze_lesson_text(key)).first;
  }
  // Usually the item already holds it from an earlier lesson: compare, copy only news.
  for (const auto& [key_name, value] : known->second.items()) {
    const auto held = item.find(key_name);
    if (held == item.end() || *held != value) item[key_name] = value;
  }
  return item;
}

std::optional<bool> pattern_appears_in_lesson_text(const Json& pattern, const Json& lesson_text) {
  if (!pattern.is_string() || !lesson_text.is_string()) return std::nullopt;
  const std::string wanted = to_lower(strip(pattern.get<std::string>()));
  if (wanted.empty()) return std::nullopt;
  return contains(lesson_letters(lesson_text.get<std::string>()), wanted);
}

}  // namespace ks
