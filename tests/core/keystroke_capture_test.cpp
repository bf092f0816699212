/*
 * Checks the key-type classes, the first mismatch between typed and target text counted in code
 * points, and the record built for a wrong-key error.
 */
#include "core/keystroke_capture.hpp"

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(ClassifyKeyType, TestsTheClassesInOrder) {
  const std::pair<const char*, const char*> cases[] = {
      {" ", "SPACE"},
      {"a", "CHARACTER"},
      {"Q", "CHARACTER"},
      {"\xc3\xa9", "CHARACTER"} /* é */,
      {"\xd0\x96", "CHARACTER"} /* Ж */,
      {"7", "NUMBER"},
      {".", "PUNCTUATION"},
      {"'", "PUNCTUATION"},
      {"\"", "PUNCTUATION"},
      {"-", "PUNCTUATION"},
      {")", "PUNCTUATION"},
      {"\r", "OTHER"},
      {"\t", "OTHER"},
      {"\x16", "OTHER"},
      {"@", "OTHER"},
      {"  ", "OTHER"},
  };
  // Non-ASCII letters count as characters, while '@', a tab, a carriage return and a two-space
  // string fall to OTHER.
  for (const auto& [key, expected] : cases) EXPECT_EQ(classify_key_type(key), expected) << key;
}

TEST(FindFirstMismatchIndex, CountsCodePointsAndFallsBackToTheShorterLength) {
  struct Case {
    const char* typed;
    const char* target;
    std::optional<std::size_t> expected;
  };
  const Case cases[] = {
      {"cx", "cat", 1},
      {"abc", "ab", 2},
      {"a", "ab", 1},
      {"", "ab", 0},
      {"ab", "ab", std::nullopt},
      {"", "", std::nullopt},
      {"\xc3\xa9 x", "\xc3\xa9 y", 2},  // é counts as one position
      {"e", "\xc3\xa9", 0},
  };
  // When one text is a prefix of the other the mismatch is at the shorter length ('abc' against
  // 'ab' gives 2); equal texts, even both empty, give no mismatch.
  for (const auto& c : cases)
    EXPECT_EQ(find_first_mismatch_index(c.typed, c.target), c.expected) << c.typed;
}

TEST(ErrorEvent, PastTheTargetsEndTheExpectedCharacterIsEmpty) {
  // Typed 'abc' on target 'ab' errs at index 2, past the target's end, so the expected character
  // is empty and the new event starts unresolved with no backspaces.
  EXPECT_EQ(dumps(to_record(build_error_event("abc", "ab", 7.5))),
            R"({"error_type": "wrong_key", "started_at_index": 2, "expected_char": "", )"
            R"("typed_char": "c", "typed_snapshot": "abc", "start_time": 7.5, "resolved": false, )"
            R"("resolved_time": null, "correction_latency": null, "backspaces_used": 0, )"
            R"("ended_session_unresolved": false})");
}

}  // namespace
}  // namespace ks
