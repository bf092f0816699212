/*
 * Checks the exact text that run_lesson_library_smoke_test writes for a lesson library. Each test
 * renders the report into a string through report_for and compares the whole of it with the
 * expected text after the shared heading. The shipped library gives a single pass line. A damaged
 * library lists issues first and then warnings, each section in entry order. A library whose
 * containers have the wrong types reports only those type problems.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "core/library_smoke_test.hpp"

namespace ks {
namespace {

// Every report starts with this heading, including its leading newline, so each expected text is
// built as kHeading plus the body.
const std::string kHeading =
    "\nKEYSTAVE LESSON LIBRARY SMOKE TEST\n----------------------------------\n";

// Sends the report to an ostringstream instead of the console, so the test can compare the output
// byte for byte.
std::string report_for(const LessonLibrary& library) {
  std::ostringstream out;
  run_lesson_library_smoke_test(library, out);
  return out.str();
}

// Builds an item with all five keys present and both flags true; the tests then erase or overwrite
// one field at a time to damage it.
Json item(const std::string& text, const Json& tags, const std::string& difficulty) {
  return Json{{"text", text},
              {"tags", tags},
              {"difficulty", difficulty},
              {"has_punctuation", true},
              {"has_capitals", true}};
}

TEST(LibrarySmokeTest, ShippedLibraryPasses) {
  EXPECT_EQ(report_for(build_lesson_library()),
            kHeading + "Passed: No obvious lesson-library issues found.\n");
}

TEST(LibrarySmokeTest, DamagedLibraryListsIssuesThenWarnings) {
  LessonLibrary library;
  // Erasing the key leaves both a missing-key issue and an invalid-difficulty issue, the latter
  // printed with an empty value.
  Json no_difficulty = item("Keep calm.", {"general"}, "x");
  no_difficulty.erase("difficulty");
  Json blank = Json{{"text", "   "}, {"tags", Json::array()}, {"difficulty", "expert"}};
  // The tags are a bare string, not a list, which is an issue; the misspelled words each give a
  // lowercased typo warning; a null difficulty prints as None.
  Json typos = item("A perforect, ACCURACTELY comrfortable proffile.", "general", "x");
  typos["difficulty"] = nullptr;
  // Even with surrounding spaces and different capitals, this item is warned as a duplicate of
  // item 1, so duplicate checks compare trimmed, case-folded text.
  Json bad_flags = item("  keep CALM.  ", {"general", 7, "fancy"}, "medium");
  bad_flags["has_punctuation"] = "yes";
  bad_flags["has_capitals"] = 1;
  // Index 0 is not a dictionary. The empty object at index 5 reports every key as missing, in
  // sorted order.
  library.lesson_items = Json::array({"oops", no_difficulty, bad_flags, blank, typos,
                                      Json::object(), item("KEEP calm.", {"general"}, "easy")});
  library.digraph_sentences = Json::object();
  // "az" is valid; "abc" gets only an unusual-key warning; the empty "do" list and the plain
  // string under "mp" are issues.
  library.digraph_sentences["az"] = {"Jazz."};
  library.digraph_sentences["abc"] = {"Abc."};
  library.digraph_sentences["do"] = Json::array();
  library.digraph_sentences["mp"] = "Jump";
  library.digraph_words = Json::object();
  // Only "amazing" passes. The empty string, the number and the whitespace-only word each fail.
  // The empty "q" list gives both an issue and an unusual-key warning.
  library.digraph_words["az"] = {"amazing", "", 3, "  "};
  library.digraph_words["q"] = Json::array();

  EXPECT_EQ(report_for(library), kHeading + R"(
Issues:
- lesson_items[0] is not a dictionary.
- lesson_items[1] is missing keys: ['difficulty']
- lesson_items[1] has invalid difficulty: 
- lesson_items[2] has a non-text tag: 7
- lesson_items[2] has non-boolean has_punctuation: yes
- lesson_items[2] has non-boolean has_capitals: 1
- lesson_items[3] is missing keys: ['has_capitals', 'has_punctuation']
- lesson_items[3] has missing or invalid text.
- lesson_items[3] has invalid tags: []
- lesson_items[3] has invalid difficulty: expert
- lesson_items[4] has invalid tags: general
- lesson_items[4] has invalid difficulty: None
- lesson_items[5] is missing keys: ['difficulty', 'has_capitals', 'has_punctuation', 'tags', 'text']
- lesson_items[5] has missing or invalid text.
- lesson_items[5] has invalid tags: None
- lesson_items[5] has invalid difficulty: 
- digraph_sentences["do"] should be a non-empty list.
- digraph_sentences["mp"] should be a non-empty list.
- digraph_words["az"][1] has missing or invalid word.
- digraph_words["az"][2] has missing or invalid word.
- digraph_words["az"][3] has missing or invalid word.
- digraph_words["q"] should be a non-empty list.

Warnings:
- lesson_items[2] duplicates lesson_items[1].
- lesson_items[2] has an unrecognized tag: "fancy"
- lesson_items[4]: possible typo "perforect" -> "perfect"
- lesson_items[4]: possible typo "accuractely" -> "accurately"
- lesson_items[4]: possible typo "comrfortable" -> "comfortable"
- lesson_items[4]: possible typo "proffile" -> "profile"
- lesson_items[6] duplicates lesson_items[1].
- digraph_sentences["abc"] has an unusual digraph key.
- digraph_words["q"] has an unusual digraph key.
)");
}

TEST(LibrarySmokeTest, WarningsAloneAndMalformedContainers) {
  LessonLibrary library = build_lesson_library();
  // The appended item differs from item 0 only by a trailing space. It lands at index 55 because
  // the shipped library already holds 55 items.
  library.lesson_items.push_back(item("Type at a steady pace. ", {"general", "easy"}, "easy"));
  EXPECT_EQ(report_for(library),
            kHeading + "\nWarnings:\n- lesson_items[55] duplicates lesson_items[0].\n");

  // Once a container has the wrong type, none of its entries are checked, so only the three type
  // issues remain.
  library.lesson_items = "not a list";
  library.digraph_sentences = Json::array();
  library.digraph_words = Json();
  EXPECT_EQ(report_for(library), kHeading +
                                     "\nIssues:\n- lesson_items is not a list.\n"
                                     "- digraph_sentences is not a dictionary.\n"
                                     "- digraph_words is not a dictionary.\n");
}

}  // namespace
}  // namespace ks
