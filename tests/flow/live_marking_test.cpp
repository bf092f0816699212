// Prompt colours, input marks, the lit key, pulses, beeps and the speed displays.
#include <gtest/gtest.h>

#include "typing_fixture.hpp"

namespace ks {
namespace {

using testing::char_key;
using testing::kBackSpace;
using testing::TypingFixture;

TEST(LiveMarking, CxOnCatColoursThePromptMarksTheBoxAndLightsT) {
  TypingFixture f("cat");
  f.type_text("cx", 1000.0);
  EXPECT_EQ(f.view.prompt, "cat");
  // The wrong 'a' shows in the same yellow as the next position, 't'.
  EXPECT_EQ(f.view.prompt_tags, "GYY");
  EXPECT_EQ(f.view.input_marks, "GR");
  EXPECT_EQ(f.view.lit_key, "AD05");
}

TEST(LiveMarking, PromptAndInputMarksFollowTheTypedText) {
  struct Case {
    const char* target;
    const char* typed;
    const char* prompt;
    const char* marks;
  };
  const Case cases[] = {
      {"cat", "", "Y--", ""},
      {"ab", "abc", "GG", "GG"},  // past the end: the prompt and 'c' stay as they are
      {"Hi there", "Hi", "GGY-----", "GG"},
      {"\xc3\xa9t\xc3\xa9s", "\xc3\xa9x", "GYY-", "GR"},  // code points, not bytes
  };
  for (const auto& c : cases) {
    TypingFixture f(c.target);
    f.app->update_prompt_colors(c.typed);
    f.app->mark_input_box(c.typed);
    EXPECT_EQ(f.view.prompt_tags, c.prompt) << c.typed;
    EXPECT_EQ(f.view.input_marks, c.marks) << c.typed;
  }
}

// A Return pressed after the last sentence, or blanks, stay in the box ahead of the typed
// text: the marks go on the typed characters, counted in code points.
TEST(LiveMarking, InputMarksStartWhereTheTypedTextStartsInTheBox) {
  struct Case {
    const char* before;
    std::size_t from;
  };
  const Case cases[] = {{"", 0}, {"\n", 1}, {"  ", 2}, {"\n \t", 3}, {"\xe3\x80\x80", 1}};
  for (const Case& c : cases) {
    TypingFixture f("cat");
    f.view.input = c.before;
    f.type_text("cx", 1000.0);
    EXPECT_EQ(f.view.input_marks, "GR") << c.before;
    EXPECT_EQ(f.view.input_marks_from, c.from) << c.before;
  }
}

// On the US layout every test controller starts with.
TEST(LiveMarking, TheLitWayIsToTheTargetCharacterAtTheTypedLength) {
  struct Case {
    const char* target;
    const char* typed;
    std::optional<std::string> key;
    const char* hint = "";
  };
  const Case cases[] = {
      {"The", "", "AD05+Shift"},
      {"Hi there", "Hi", "SPCE"},
      {"a, b", "a", "AB08"},
      {"a!", "a", "AE01+Shift"},
      {"a1", "a", "AE01"},
      {"cat", "cx", "AD05"},
      {"ab", "ab", std::nullopt},
      {"ab", "abc", std::nullopt},
      {"\xc3\x89t", "", std::nullopt, "Not on your keyboard layout: \xc3\x89"},
  };
  for (const auto& c : cases) {
    TypingFixture f(c.target);
    f.view.lit_key = "stale";
    f.view.key_hint = "stale";
    f.app->update_keyboard_highlight(c.typed);
    EXPECT_EQ(f.view.lit_key, c.key) << c.target << " / " << c.typed;
    EXPECT_EQ(f.view.key_hint, c.hint) << c.target << " / " << c.typed;
  }
}

TEST(LiveMarking, BackSpaceRecoloursThePromptOnPressAndReleaseButLeavesTheBoxMarks) {
  TypingFixture f("cat");
  f.type_text("ca", 1000.0);
  const int shows = f.view.prompt_shows;
  f.press(kBackSpace, 1001.0);
  EXPECT_EQ(f.view.prompt_shows, shows + 1);
  EXPECT_EQ(f.view.prompt_tags, "GGY");  // the box still holds the 'a'
  f.view.input = "c";
  f.release(kBackSpace, 1001.125);
  EXPECT_EQ(f.view.prompt_tags, "GY-");
  EXPECT_EQ(f.view.lit_key, "AC01");
  EXPECT_EQ(f.view.input_marks, "GG");
}

TEST(LiveMarking, PulsesOnlyWithVisualFeedbackAndBeepsOnlyWithSound) {
  for (const bool visual : {true, false}) {
    TypingFixture f("cat");
    f.state().visual_feedback_enabled = visual;
    f.state().sound_enabled = !visual;
    f.type_text("cx", 1000.0);
    if (visual) {
      ASSERT_EQ(f.view.flashes.size(), 2u);
      EXPECT_EQ(f.view.flashes[0].tag, PromptTag::correct);
      EXPECT_EQ(f.view.flashes[0].colour, "#66BB6A");
      EXPECT_EQ(f.view.flashes[0].normal, "#4CAF50");
      EXPECT_EQ(f.view.flashes[0].ms, 100);
      EXPECT_EQ(f.view.flashes[1].tag, PromptTag::current);
      EXPECT_EQ(f.view.flashes[1].colour, "#FF5252");
      EXPECT_EQ(f.view.flashes[1].normal, "#FFD54F");
      EXPECT_EQ(f.view.flashes[1].ms, 120);
      EXPECT_TRUE(f.tones.tones.empty());
    } else {
      EXPECT_TRUE(f.view.flashes.empty());
      EXPECT_EQ(f.tones.tones, (std::vector<Tone>{{800, 25}, {300, 50}}));
    }
  }
}

TEST(LiveSpeed, ReleasesAndTheTimerShowTheSpeedSinceTheFirstPress) {
  TypingFixture f("cat");
  f.type("c", 1000.0);  // one character in 0.125 s
  EXPECT_EQ(f.capture().typing_start_time(), 1000.0);
  EXPECT_EQ(f.view.coach[CoachLine::wpm], "96.0");
  f.clock.set(1006.0);  // a tenth of a minute after the first press
  f.app->update_live_wpm_display();
  EXPECT_EQ(f.view.coach[CoachLine::wpm], "2.0");
  f.clock.set(1000.0);  // no time has passed: the display stays
  f.app->update_live_wpm_display();
  EXPECT_EQ(f.view.coach[CoachLine::wpm], "2.0");
  f.backspace(1007.0);
  EXPECT_EQ(f.view.coach[CoachLine::wpm], "2.0");  // a BackSpace leaves the speed alone
  f.app->update_live_wpm_display();
  EXPECT_EQ(f.view.coach[CoachLine::wpm], "--");
}

TEST(LiveSpeed, ABlankInAnEmptyBoxClearsTheStart) {
  TypingFixture f("a b");
  f.type(" ", 1000.0);
  EXPECT_FALSE(f.capture().typing_start_time());
  EXPECT_EQ(f.view.coach[CoachLine::wpm], "--");
}

TEST(LiveSpeed, SpeedTextRoundsHalvesToEven) {
  TypingFixture f("abcdefghij");
  f.clock.set(1000.0);
  f.app->update_live_wpm("a");  // the box's first change starts the clock
  struct Case {
    const char* typed;
    double seconds;
    const char* shown;
  };
  const Case cases[] = {
      {"abcde", 48.0, "1.2"},             // 1 word in 0.8 min: 1.25
      {"abcdeabcdeabcde", 240.0, "0.8"},  // 3 words in 4 min: 0.75
      {"abcde", 60.0, "1.0"},
  };
  for (const Case& c : cases) {
    f.view.input = c.typed;
    f.clock.set(1000.0 + c.seconds);
    f.app->update_live_wpm_display();
    EXPECT_EQ(f.view.coach[CoachLine::wpm], c.shown) << c.seconds;
  }
}

TEST(FinalSpeed, StaysUnderFinalWpmUntilTheNextKeyPress) {
  TypingFixture f("cat");
  f.app->show_final_speed("36.4");
  EXPECT_EQ(f.view.wpm_title, "Final WPM");
  EXPECT_EQ(f.view.coach[CoachLine::wpm], "36.4");
  f.view.coach[CoachLine::wpm] = "";
  f.clock.set(2000.0);
  f.app->update_live_wpm_display();
  EXPECT_EQ(f.view.coach[CoachLine::wpm], "36.4");
  f.app->update_live_wpm("");  // an empty box does not blank the final speed
  EXPECT_EQ(f.view.coach[CoachLine::wpm], "36.4");

  f.clock.set(1000.0);
  f.app->update_live_wpm("c");  // a start left over from before the final speed
  f.press(char_key("c"), 2001.0);
  EXPECT_EQ(f.view.wpm_title, "Live WPM");
  EXPECT_FALSE(f.state().session_complete_display_active);
  EXPECT_FALSE(f.state().last_completed_wpm_display);
  EXPECT_EQ(f.capture().typing_start_time(), 2001.0);  // restarted by this press
}

}  // namespace
}  // namespace ks
