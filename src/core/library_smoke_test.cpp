/*
 * Checks a LessonLibrary and prints a report. Each check appends to a shared Findings, splitting
 * problems into issues for malformed data and warnings for suspect but usable data: typos,
 * duplicates, unknown tags and odd digraph keys. run_lesson_library_smoke_test runs the item
 * checks, then both digraph-material checks, and prints once; the fallback sentences and baseline
 * prompts are not examined.
 */
#include "core/library_smoke_test.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "support/pytext.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

struct Findings {
  std::vector<std::string> issues;
  std::vector<std::string> warnings;
};

// Lower-cased stripped text -> label of the first item that had it.
using SeenTexts = std::map<std::string, std::string>;

// The text is lowered first, so a capitalised typo also matches; each listed typo found adds one
// warning.
void check_typos(const std::string& text, const std::string& label, Findings& found) {
  static const std::vector<std::pair<std::string, std::string>> typos = {
      {"perforect", "perfect"},
      {"accuractely", "accurately"},
      {"comrfortable", "comfortable"},
      {"proffile", "profile"},
  };
  const std::string lower = to_lower(text);
  for (const auto& [typo, correction] : typos)
    if (contains(lower, typo))
      found.warnings.push_back(label + ": possible typo \"" + typo + "\" -> \"" + correction +
                               "\"");
}

// Missing names are sorted before reporting, so an item lacking text and tags lists "tags" before
// "text" whatever order the loop found them in.
void check_missing_keys(const Json& item, const std::string& label, Findings& found) {
  std::vector<std::string> missing;
  for (const char* key : {"tags", "text", "difficulty", "has_capitals", "has_punctuation"})
    if (!item.contains(key)) missing.push_back(key);
  if (missing.empty()) return;
  std::sort(missing.begin(), missing.end());
  found.issues.push_back(label + " is missing keys: " + py_repr(Json(missing)));
}

// Text must be a string that is not blank after strip, and an invalid text returns before the
// duplicate check. Duplicates compare stripped, lower-cased text; emplace keeps the first label,
// so a later "keep the rhythm steady." warns that it duplicates the earlier item.
void check_text(const Json& item, const std::string& label, SeenTexts& seen, Findings& found) {
  const auto text = item.find("text");
  if (text == item.end() || !text->is_string() || strip(text->get<std::string>()).empty()) {
    found.issues.push_back(label + " has missing or invalid text.");
    return;
  }
  const std::string stripped = strip(text->get<std::string>());
  check_typos(stripped, label, found);
  const auto [first, inserted] = seen.emplace(to_lower(stripped), label);
  if (!inserted) found.warnings.push_back(label + " duplicates " + first->second + ".");
}

// A missing tags key reads as null and fails the array test, as does an empty list. Non-string
// tags are issues; strings outside the allowed list are only warnings.
void check_tags(const Json& item, const std::string& label, Findings& found) {
  static const std::vector<std::string> allowed = {"easy",    "hard",       "comma",
                                                   "short",   "medium",     "general",
                                                   "pangram", "apostrophe", "punctuation"};
  const Json tags = item.contains("tags") ? item["tags"] : Json();
  if (!tags.is_array() || tags.empty()) {
    found.issues.push_back(label + " has invalid tags: " + py_str(tags));
    return;
  }
  for (const auto& tag : tags) {
    if (!tag.is_string())
      found.issues.push_back(label + " has a non-text tag: " + py_str(tag));
    else if (std::find(allowed.begin(), allowed.end(), tag.get<std::string>()) == allowed.end())
      found.warnings.push_back(label + " has an unrecognized tag: \"" + tag.get<std::string>() +
                               "\"");
  }
}

// A missing difficulty becomes "" and is reported as invalid, as is any non-string value. The
// flags are checked only when present, since their absence is already reported by
// check_missing_keys.
void check_difficulty_and_flags(const Json& item, const std::string& label, Findings& found) {
  const Json difficulty = item.contains("difficulty") ? item["difficulty"] : Json("");
  if (difficulty != "easy" && difficulty != "medium" && difficulty != "hard")
    found.issues.push_back(label + " has invalid difficulty: " + py_str(difficulty));
  for (const char* bool_key : {"has_punctuation", "has_capitals"})
    if (item.contains(bool_key) && !item[bool_key].is_boolean())
      found.issues.push_back(label + " has non-boolean " + bool_key + ": " +
                             py_str(item[bool_key]));
}

// A non-array stops with one issue, and a non-object item is reported and skipped. seen spans the
// whole loop, so duplicates are found across all items.
void check_lesson_items(const Json& items, Findings& found) {
  if (!items.is_array()) {
    found.issues.push_back("lesson_items is not a list.");
    return;
  }
  SeenTexts seen;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string label = "lesson_items[" + std::to_string(i) + "]";
    const Json& item = items[i];
    if (!item.is_object()) {
      found.issues.push_back(label + " is not a dictionary.");
      continue;
    }
    check_missing_keys(item, label, found);
    check_text(item, label, seen, found);
    check_tags(item, label, found);
    check_difficulty_and_flags(item, label, found);
  }
}

// Called only for a non-empty array; a bad element is labelled with its pattern and position, such
// as digraph_words["az"][2].
void check_words(const Json& words, const std::string& label, Findings& found) {
  for (std::size_t j = 0; j < words.size(); ++j) {
    const Json& word = words[j];
    if (!word.is_string() || strip(word.get<std::string>()).empty())
      found.issues.push_back(label + "[" + std::to_string(j) + "] has missing or invalid word.");
  }
}

// Per-pattern material: keys should be letter pairs and values non-empty lists.
void check_digraph_material(const Json& material, const std::string& name, bool words,
                            Findings& found) {
  if (!material.is_object()) {
    found.issues.push_back(name + " is not a dictionary.");
    return;
  }
  // A key whose text_length is not 2 only warns. Sentence lists stop after the non-empty check,
  // while word lists go on to check_words.
  for (const auto& [digraph, value] : material.items()) {
    const std::string label = name + "[\"" + digraph + "\"]";
    if (text_length(digraph) != 2) found.warnings.push_back(label + " has an unusual digraph key.");
    if (!value.is_array() || value.empty())
      found.issues.push_back(label + " should be a non-empty list.");
    else if (words)
      check_words(value, label, found);
  }
}

// The 34 dashes match the title's length. Issues print before warnings, and "Passed" appears only
// when both lists are empty.
void print_findings(const Findings& found, std::ostream& out) {
  out << "\nKEYSTAVE LESSON LIBRARY SMOKE TEST\n" << std::string(34, '-') << "\n";
  if (found.issues.empty() && found.warnings.empty()) {
    out << "Passed: No obvious lesson-library issues found.\n";
    return;
  }
  if (!found.issues.empty()) {
    out << "\nIssues:\n";
    for (const auto& issue : found.issues) out << "- " << issue << "\n";
  }
  if (!found.warnings.empty()) {
    out << "\nWarnings:\n";
    for (const auto& warning : found.warnings) out << "- " << warning << "\n";
  }
}

}  // namespace

void run_lesson_library_smoke_test(const LessonLibrary& library, std::ostream& out) {
  Findings found;
  check_lesson_items(library.lesson_items, found);
  check_digraph_material(library.digraph_sentences, "digraph_sentences", false, found);
  check_digraph_material(library.digraph_words, "digraph_words", true, found);
  print_findings(found, out);
}

}  // namespace ks
