/*
 * Checks SentenceCapture, which pairs each key press with its release, measures flight from the
 * last character release, and builds keystroke, digraph and error logs. A press must be recorded
 * before take_press can hand it back, and take_press removes it, so each press pairs with one
 * release. Error events open on the first wrong character, count BackSpaces, and resolve when the
 * typed text is again a prefix of the target. clear resets the timing state for a new sentence.
 */
#include "core/sentence_capture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks {
namespace {

// Logs one released character as the key handler does: its press, then its release.
void type(SentenceCapture& c, const std::string& key, double press, double release, bool correct,
          long long index) {
  // The press must be stored first; take_press then removes it and returns its press time and the
  // flight computed at press time.
  c.press_character(key[0], press);
  const auto taken = c.take_press(key[0]);
  ASSERT_TRUE(taken);
  // The logged flight is the one returned by take_press, not recomputed at release.
  c.log_character({.index = index,
                   .key = key,
                   .press_time = taken->press_time,
                   .release_time = release,
                   .flight_time = taken->flight_time,
                   .is_correct = correct});
}

TEST(SentenceCapture, AReleaseWithoutItsPressTimesNothing) {
  SentenceCapture c;
  EXPECT_FALSE(c.take_press('a'));
  // BackSpace presses are stored under their key code, here 22, alongside character presses.
  c.press_backspace(22, 10.0);
  EXPECT_FALSE(c.take_press('a'));  // another key's press does not pair
  ASSERT_TRUE(c.take_press(22));
  EXPECT_FALSE(c.take_press(22));  // one press, one release
  EXPECT_TRUE(c.keystroke_log().empty());
  EXPECT_FALSE(c.last_release_time());
}

TEST(SentenceCapture, FlightRunsFromTheLastCharacterReleaseAndTheFirstPressStartsTyping) {
  SentenceCapture c;
  // The first press has no earlier release, so it has no flight, and it sets the typing start
  // time.
  EXPECT_EQ(c.press_character('a', 10.0), std::nullopt);
  EXPECT_EQ(c.typing_start_time(), 10.0);
  c.take_press('a');
  c.log_character({0, "a", 10.0, 10.25, std::nullopt, true});
  c.press_backspace(22, 10.5);  // BackSpace neither has nor restarts a flight
  EXPECT_EQ(c.press_times().at(22).flight_time, std::nullopt);
  // Flight is 11.0 - 10.25 = 0.75, measured from a's release; the BackSpace press at 10.5 is
  // ignored.
  EXPECT_EQ(c.press_character('b', 11.0), 0.75);
  EXPECT_EQ(c.typing_start_time(), 10.0);
  // clear drops the pending presses, the typing start and the last release, so the next press
  // again has no flight.
  c.clear();
  EXPECT_TRUE(c.press_times().empty());
  EXPECT_FALSE(c.typing_start_time());
  EXPECT_EQ(c.press_character('c', 12.0), std::nullopt);  // nothing before a new sentence
}

TEST(SentenceCapture, PairsAndTriplesOnlyInsideRunsOfCorrectLetters) {
  struct Case {
    std::vector<std::pair<std::string, bool>> keys;
    std::vector<std::string> expected;
  };
  // Pairs and triples are recorded only over adjacent correct letters. A wrong key, a space or
  // punctuation breaks the run. Entries appear in the order shown: ab, then bc and abc at c.
  const Case cases[] = {
      {{{"a", true}, {"b", true}, {"c", true}}, {"ab", "bc", "abc"}},
      {{{"a", true}, {"x", false}, {"c", true}}, {}},
      {{{"a", true}, {" ", true}, {"b", true}}, {}},
      {{{"a", true}, {".", true}, {"b", true}, {"c", true}}, {"bc"}},
      {{{"\xC3\xA9", true}, {"t", true}}, {"\xC3\xA9t"}},  // letters of any alphabet
  };
  for (const Case& k : cases) {
    SentenceCapture c;
    double t = 10.0;
    long long index = 0;
    for (const auto& [key, correct] : k.keys) {
      // Each key is pressed every 0.5 s and held for 0.125 s.
      type(c, key, t, t + 0.125, correct, index++);
      t += 0.5;
    }
    std::vector<std::string> got;
    for (const DigraphEntry& d : c.digraph_log()) got.push_back(d.digraph);
    EXPECT_EQ(got, k.expected) << k.keys.size();
  }
}

TEST(SentenceCapture, AnErrorOpensOnceCountsBackSpacesAndResolvesOnAMatchingPrefix) {
  SentenceCapture c;
  type(c, "c", 10.0, 10.125, true, 0);
  type(c, "x", 10.5, 10.625, false, 1);
  // The error starts at index 1, the length of the correct prefix "c", where the target expects
  // "a".
  c.open_error_if_none("cx", "cat", 10.625);
  type(c, "y", 11.0, 11.125, false, 2);
  c.open_error_if_none("cxy", "cat", 11.125);  // one open error at a time
  ASSERT_EQ(c.error_events().size(), 1u);
  EXPECT_EQ(c.error_events()[0].started_at_index, 1u);
  EXPECT_EQ(c.error_events()[0].expected_char, "a");

  // The first BackSpace returns 11.5 - 11.125 = 0.375. The second returns nothing, and only 0.375
  // enters error_latencies.
  EXPECT_EQ(c.log_backspace("cx", "cat", 11.5), 0.375);        // from y's release
  EXPECT_EQ(c.log_backspace("c", "cat", 12.0), std::nullopt);  // the key before was BackSpace
  // After the second deletion, "c" is again a prefix of "cat", so the error resolves with latency
  // 12.0 - 10.625, measured from when it opened.
  const ErrorEvent& e = c.error_events()[0];
  EXPECT_EQ(e.backspaces_used, 2);
  EXPECT_TRUE(e.resolved);
  EXPECT_EQ(e.correction_latency, 12.0 - 10.625);
  EXPECT_FALSE(c.active_error());
  EXPECT_EQ(c.error_latencies(), std::vector<double>{0.375});
  EXPECT_EQ(c.keystroke_log().back().event_type, "CORRECTION");
  EXPECT_EQ(c.keystroke_log().back().index, 2);  // typed length after the deletion plus 1

  // A new wrong key after resolution opens a second event. end_open_error marks only that open
  // event as unresolved.
  type(c, "z", 12.5, 12.625, false, 1);
  c.open_error_if_none("cz", "cat", 12.625);
  c.end_open_error();
  EXPECT_TRUE(c.error_events()[1].ended_session_unresolved);
  EXPECT_FALSE(c.error_events()[0].ended_session_unresolved);
}

}  // namespace
}  // namespace ks
