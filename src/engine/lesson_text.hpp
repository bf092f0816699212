#pragma once
// Analysis of a lesson text: its letter pairs and triples, punctuation, capitals and
// length class, plus the test whether a target pattern occurs in a text.
#include <optional>
#include <string>
#include <string_view>

#include "support/json.hpp"

namespace ks {

// The text lower-cased with every non-letter removed, so pairs run across blanks and
// punctuation ("a dog" -> "adog"). Letters and case follow Unicode.
std::string lesson_letters(std::string_view text);

// Object with, in this order: "digraphs" and "trigraphs" (arrays of every adjacent pair and
// triple of lesson_letters, with repeats), "has_punctuation", "has_capitals" (booleans) and
// "length" ("short" up to 5 words, "medium" 6 to 9, "long" 10 or more).
Json analyze_lesson_text(std::string_view text);

// Writes the analysis of the item's text into the item (replacing its stored flags, adding
// the other fields at the end) and returns it. Items that are not objects or whose text is
// not a string are left as they are.
Json& enrich_lesson_item(Json& item);

// Whether the trimmed, lower-cased pattern occurs in the letters of lesson_text; nullopt when
// the pattern is not text or is blank, or when lesson_text is not text.
std::optional<bool> pattern_appears_in_lesson_text(const Json& pattern, const Json& lesson_text);

}  // namespace ks
