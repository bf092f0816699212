// Characters an input method composes from a dead key and a base key: the box sees the
// composed character's commit and then the base key's release, never their presses. What
// they leave behind must be what one key typing that character leaves.
#include <gtest/gtest.h>

#include <functional>

#include "typing_fixture.hpp"

namespace ks {
namespace {

using testing::char_key;
using testing::named_key;
using testing::TypingFixture;

const KeyInput kDeadCircumflex = named_key("dead_circumflex", 34);

void commit(TypingFixture& f, const std::string& character, double t) {
  f.clock.set(t);
  f.app->character_composed(character);
  f.view.input += character;
}

// Everything a key leaves: the logs, the error state, the flight's anchor, the marks on
// the prompt and the box, the lit key, the console and the key counter.
Json outcome(TypingFixture& f) {
  const SentenceCapture& c = f.capture();
  Json errors = Json::array();
  for (const auto& error : c.error_events()) errors.push_back(to_record(error));
  return Json{{"keystrokes", to_records(c.keystroke_log())},
              {"digraphs", to_records(c.digraph_log())},
              {"errors", errors},
              {"latencies", c.error_latencies()},
              {"active_error", c.active_error() ? Json(*c.active_error()) : Json(nullptr)},
              {"last_release", c.last_release_time() ? Json(*c.last_release_time()) : Json()},
              {"typing_start", c.typing_start_time() ? Json(*c.typing_start_time()) : Json()},
              {"pending_presses", c.press_times().size()},
              {"pending_composed", c.composed_press().has_value()},
              {"prompt_tags", f.view.prompt_tags},
              {"input_marks", f.view.input_marks.value_or("none")},
              {"lit_key", f.view.lit_key.value_or("none")},
              {"console", f.console.text()},
              {"keys_pressed", f.state().profile_stats["Guest"]["total_keys_pressed"]}};
}

TEST(ComposedCharacter, LeavesWhatOneKeyTypingTheCharacterLeaves) {
  using Script = std::function<void(TypingFixture&)>;
  struct Case {
    const char* what;
    const char* target;
    Script composed;  // the events as the box gets them with a compose input method
    Script one_key;   // the same character typed by one key at the same times
  };
  const Case cases[] = {
      {"commit, then the base key's release (the dead key's release in between)", "fête",
       [](TypingFixture& f) {
         f.release(kDeadCircumflex, 1000.5);
         commit(f, "\u00ea", 1000.75);
         f.release(char_key("e"), 1000.875);
         f.type("t", 1001.25);
       },
       [](TypingFixture& f) {
         f.type("\u00ea", 1000.75);
         f.type("t", 1001.25);
       }},
      {"commit with no release before the next key's press", "fête",
       [](TypingFixture& f) {
         commit(f, "\u00ea", 1000.75);
         f.press(char_key("t"), 1000.8125);
         f.view.input += "t";
         f.release(char_key("e"), 1000.875);
         f.release(char_key("t"), 1001.0);
       },
       [](TypingFixture& f) {
         f.press(char_key("\u00ea"), 1000.75);
         f.view.input += "\u00ea";
         f.press(char_key("t"), 1000.8125);
         f.view.input += "t";
         f.release(char_key("\u00ea"), 1000.875);
         f.release(char_key("t"), 1001.0);
       }},
      {"a capital composed with Shift held", "F\u00caTE",
       [](TypingFixture& f) {
         commit(f, "\u00ca", 1000.75);
         f.release(char_key("E"), 1000.875);
       },
       [](TypingFixture& f) { f.type("\u00ca", 1000.75); }},
      {"a wrong composed character is a mistake, and BackSpace mends it", "fête",
       [](TypingFixture& f) {
         commit(f, "\u00e8", 1000.75);
         f.release(char_key("e"), 1000.875);
         f.backspace(1001.25);
         commit(f, "\u00ea", 1001.75);
         f.release(char_key("e"), 1001.875);
       },
       [](TypingFixture& f) {
         f.type("\u00e8", 1000.75);
         f.backspace(1001.25);
         f.type("\u00ea", 1001.75);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool capital = std::string(c.target)[0] == 'F';
    TypingFixture composed(c.target), one_key(c.target);
    for (TypingFixture* f : {&composed, &one_key}) {
      f->type(capital ? "F" : "f", 1000.0);
      f->console.str("");
    }
    c.composed(composed);
    c.one_key(one_key);
    EXPECT_EQ(composed.view.input, one_key.view.input);
    EXPECT_EQ(outcome(composed).dump(2), outcome(one_key).dump(2));
  }
}

TEST(ComposedCharacter, IsTimedFromItsCommitToTheBaseKeysRelease) {
  TypingFixture f("fête");
  f.type("f", 1000.0);  // released at 1000.125
  commit(f, "\u00ea", 1000.75);
  EXPECT_TRUE(f.capture().composed_press());
  f.release(char_key("e"), 1001.0);
  ASSERT_EQ(f.capture().keystroke_log().size(), 2u);
  EXPECT_EQ(dumps(f.entry(1)),
            R"({"event_type": "CHARACTER", "index": 1, "key": "\u00ea", "press_time": 1000.75, )"
            R"("release_time": 1001.0, "dwell_time": 0.25, "flight_time": 0.625, )"
            R"("is_correct": true})");
  EXPECT_EQ(f.capture().digraph_log().back().digraph, "f\u00ea");
  EXPECT_FALSE(f.capture().composed_press());
  EXPECT_EQ(f.view.lit_key, "AD05");  // the light moved on to "t"
}

// A dead key types nothing into the sentence: a press of it (where no input method takes
// it) and its release time nothing, and a key it does not compose with is timed alone.
TEST(ComposedCharacter, ADeadKeyThatComposesNothingTimesNothing) {
  TypingFixture with_dead("fxte"), without("fxte");
  for (TypingFixture* f : {&with_dead, &without}) f->type("f", 1000.0);
  with_dead.press(kDeadCircumflex, 1000.5);
  with_dead.release(kDeadCircumflex, 1000.625);
  with_dead.type("x", 1000.75);
  without.type("x", 1000.75);
  EXPECT_EQ(to_records(with_dead.capture().keystroke_log()).dump(),
            to_records(without.capture().keystroke_log()).dump());
  EXPECT_EQ(with_dead.entry(1)["flight_time"], 0.625);  // from f's release, not the dead key's
  EXPECT_TRUE(with_dead.capture().press_times().empty());
}

// The base key's release pairs with the commit only once; a later stray release, and a
// BackSpace release whose press the box did not see, still time nothing.
TEST(ComposedCharacter, PairsWithOneReleaseAndNeverWithABackSpace) {
  TypingFixture f("fête");
  f.type("f", 1000.0);
  commit(f, "\u00ea", 1000.75);
  f.release(testing::kBackSpace, 1000.8125);
  EXPECT_EQ(f.capture().keystroke_log().size(), 1u);
  f.release(char_key("e"), 1000.875);
  f.release(char_key("e"), 1001.0);
  ASSERT_EQ(f.capture().keystroke_log().size(), 2u);
  EXPECT_EQ(f.capture().last_release_time(), 1000.875);
}

// A commit of several characters at once is no key typed; a new sentence forgets a
// commit whose release never came.
TEST(ComposedCharacter, AWordCommittedAtOnceOrANewSentenceLeavesNothingToPair) {
  TypingFixture f("fête");
  commit(f, "f\u00ea", 1000.0);
  EXPECT_FALSE(f.capture().composed_press());
  EXPECT_FALSE(f.capture().typing_start_time());

  commit(f, "t", 1000.5);
  StateSeam::clear_capture(*f.app);
  f.release(char_key("t"), 1000.625);
  EXPECT_TRUE(f.capture().keystroke_log().empty());
}

}  // namespace
}  // namespace ks
