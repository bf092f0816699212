// The display options as the controller resolves, saves and applies them, and what a
// screen reader hears while a sentence is typed.
#include "flow/rules/display_options.hpp"

#include <gtest/gtest.h>

#include "records/settings.hpp"
#include "typing_fixture.hpp"

namespace ks {
namespace {

using testing::ControllerFixture;
using testing::TypingFixture;

// The rows pin how an unchosen setting is filled in. With marks "", shapes follow the theme: off
// for Standard, on for High contrast. A chosen "colour only" or "colour and shape" wins over the
// theme. With spoken "", speech is every_word when assistive technology is active and off
// otherwise. A chosen "off" wins even when it is active.
TEST(DisplayOptions, UnchosenMarksFollowTheThemeAndSpeechFollowsAssistiveTechnology) {
  struct Case {
    const char* theme;
    const char* marks;
    const char* spoken;
    bool at_active;
    bool shapes;
    SpokenFeedback expected;
  };
  const Case cases[] = {
      {"Standard", "", "", false, false, SpokenFeedback::off},
      {"High contrast", "", "", false, true, SpokenFeedback::off},
      {"High contrast", "colour only", "", true, false, SpokenFeedback::every_word},
      {"Standard", "colour and shape", "off", true, true, SpokenFeedback::off},
      {"Standard", "", "mistakes", false, false, SpokenFeedback::mistakes},
      {"Standard", "", "every word", false, false, SpokenFeedback::every_word},
  };
  for (const Case& c : cases) {
    // Size and font are the same in every row, so "Large Text" must always give scale 1.25 and the
    // font must pass through unchanged.
    const DisplayOptions o = resolve_display_options("Large Text", c.theme, c.marks, "OpenDyslexic",
                                                     c.spoken, c.at_active);
    SCOPED_TRACE(std::string(c.theme) + "/" + c.marks + "/" + c.spoken);
    EXPECT_EQ(o.scale, 1.25);
    EXPECT_EQ(o.high_contrast, std::string(c.theme) == "High contrast");
    EXPECT_EQ(o.shape_marks, c.shapes);
    EXPECT_EQ(o.spoken, c.expected);
    EXPECT_EQ(o.lesson_font, "OpenDyslexic");
  }
}

// typing_announcement gets the mode, the target and the whole box text so far, and returns what is
// spoken, or "" for silence. For example, "the " in every_word mode speaks "the" because the space
// ends a correctly typed word. "the catt" runs one character past the seven-character target, so
// its mistake names no expected character.
TEST(DisplayOptions, TypingAnnouncements) {
  const std::string target = "the cat";
  struct Case {
    SpokenFeedback spoken;
    const char* typed;
    const char* said;
  };
  const Case cases[] = {
      {SpokenFeedback::every_word, "t", ""},
      {SpokenFeedback::every_word, "the ", "the"},
      {SpokenFeedback::mistakes, "the ", ""},
      {SpokenFeedback::off, "h", ""},
      {SpokenFeedback::mistakes, "h", "Mistake at 'h', expected 't'"},
      {SpokenFeedback::every_word, "th ", "Mistake at 'space', expected 'e'"},
      // A space after an earlier slip finishes no word.
      {SpokenFeedback::every_word, "tge ", ""},
      {SpokenFeedback::every_word, "the catt", "Mistake at 't'"},
      {SpokenFeedback::every_word, "the cä", "Mistake at 'ä', expected 'a'"},
      {SpokenFeedback::every_word, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(typing_announcement(c.spoken, target, c.typed), c.said) << c.typed;
  }
  // Mistakes mode still announces completion, while off says nothing.
  EXPECT_EQ(completion_announcement(SpokenFeedback::mistakes, "42.0"),
            "Sentence complete, 42.0 words per minute");
  EXPECT_EQ(completion_announcement(SpokenFeedback::off, "42.0"), "");
}

// The four accepted choices are written to the settings file, which is parsed back below. The
// second half gives an unknown value for each choice and expects both the options and the count of
// apply calls to stay as they were.
TEST(DisplayOptions, ChoicesAreSavedAppliedAndRefusedWhenUnknown) {
  ControllerFixture f;
  auto& app = f.start();
  app.choose_theme("High contrast");
  app.choose_lesson_font("Large monospace");
  app.choose_typing_marks("colour only");
  app.choose_spoken_feedback("mistakes");
  const Settings saved = settings_from_json(*loads(f.dir.read(SETTINGS_FILE)));
  EXPECT_EQ(saved.ui_theme, "High contrast");
  EXPECT_EQ(saved.lesson_font, "Large monospace");
  EXPECT_EQ(saved.typing_marks, "colour only");
  EXPECT_EQ(saved.spoken_feedback, "mistakes");
  EXPECT_EQ(std::count(f.window.calls.begin(), f.window.calls.end(), "apply display options"), 3);

  const DisplayOptions before = app.display_options();
  app.choose_theme("Dark");
  app.choose_lesson_font("");
  app.choose_typing_marks("shape only");
  app.choose_spoken_feedback("all");
  EXPECT_EQ(app.display_options(), before);
  EXPECT_EQ(std::count(f.window.calls.begin(), f.window.calls.end(), "apply display options"), 3);
}

// A sentence typed with one slip, corrected: the view hears the slip, the finished word
// and the completion, and the saved record is byte for byte that of the same typing
// without speech.
TEST(DisplayOptions, ASentenceTypedWithOneMistakeIsHeardWithoutChangingItsRecord) {
  // Each run builds its own fixture with the same keys and times, so the two session files can
  // differ only through speech. wait_for_session_file_reads is called before the file is read
  // back.
  const auto run = [](const char* spoken) {
    TypingFixture f("to be");
    f.app->choose_spoken_feedback(spoken);
    f.type_text("to", 10.0);
    f.type("v", 10.5);
    f.backspace(10.75);
    f.type_text(" be", 11.0);
    f.app->wait_for_session_file_reads();
    return std::pair(f.view.announcements, f.dir.read("typing_sessions.json"));
  };
  const auto [said, record] = run("every word");
  // Only three lines: " be" ends without a space, so "be" is never spoken as a word, and the
  // completion follows the slip and "to".
  ASSERT_EQ(said.size(), 3u);
  EXPECT_EQ(said[0], "Mistake at 'v', expected 'space'");
  EXPECT_EQ(said[1], "to");
  EXPECT_TRUE(said[2].starts_with("Sentence complete, ")) << said[2];
  EXPECT_TRUE(said[2].ends_with(" words per minute")) << said[2];
  const auto [silent, silent_record] = run("off");
  EXPECT_TRUE(silent.empty());
  // Requiring a non-empty record stops the equality below from passing on two empty files.
  EXPECT_FALSE(record.empty());
  EXPECT_EQ(record, silent_record);
}

}  // namespace
}  // namespace ks
