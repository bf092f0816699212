// The key press and release handlers: entries, errors, latencies and counters.
#include <gtest/gtest.h>

#include "records/settings.hpp"
#include "support/files.hpp"
#include "support/json_lines.hpp"
#include "testing/scripted_random.hpp"
#include "testing/state_seam.hpp"
#include "typing_fixture.hpp"

namespace ks {
namespace {

using testing::char_key;
using testing::kBackSpace;
using testing::named_key;
using testing::TypingFixture;

Json stats_of(TypingFixture& f) { return f.state().profile_stats["Guest"]; }

// A disk on which every write takes a quarter second: once a file of the data folder has
// changed since the time was set, the clock reads a quarter second later.
class SlowDiskClock final : public Clock {
 public:
  explicit SlowDiskClock(std::filesystem::path folder) : folder_(std::move(folder)) {}
  void set(double t) {
    t_ = t;
    seen_ = folder_content();
  }
  double now() override { return folder_content() == seen_ ? t_ : t_ + 0.25; }

 private:
  std::string folder_content() const {
    std::string all;
    for (const auto& file : std::filesystem::directory_iterator(folder_))
      all += file.path().filename().string() + "\n" + read_file(file.path()).value_or("") + "\n";
    return all;
  }
  std::filesystem::path folder_;
  double t_ = 0;
  std::string seen_;
};

TEST(KeystrokeCapture, TypingTheGivesLetterEntriesDigraphsAndATrigraph) {
  TypingFixture f("The cat");
  f.press(named_key("Shift_L", 50), 999.75);
  f.type("T", 1000.0);
  f.release(named_key("Shift_L", 50), 1000.25);
  f.type("h", 1000.5);
  f.type("e", 1000.75);

  ASSERT_EQ(f.capture().keystroke_log().size(), 3u);
  EXPECT_EQ(dumps(f.entry(0)),
            R"({"event_type": "CHARACTER", "index": 0, "key": "T", "press_time": 1000.0, )"
            R"("release_time": 1000.125, "dwell_time": 0.125, "flight_time": null, )"
            R"("is_correct": true})");
  EXPECT_EQ(f.entry(1)["index"], 1);
  EXPECT_EQ(f.entry(1)["flight_time"], 0.375);  // from T's release, Shift's not counting
  EXPECT_EQ(f.entry(2)["index"], 2);
  EXPECT_EQ(f.entry(2)["flight_time"], 0.125);
  EXPECT_EQ(dumps(to_records(f.capture().digraph_log())),
            R"([{"index": 1, "digraph": "Th", "first_key": "T", "second_key": "h", )"
            R"("flight_time": 0.375}, {"index": 2, "digraph": "he", "first_key": "h", )"
            R"("second_key": "e", "flight_time": 0.125}, {"index": 2, "digraph": "The", )"
            R"("first_key": "T", "second_key": "e", "flight_time": 0.125}])");
  EXPECT_EQ(stats_of(f)["total_keys_pressed"], 3);
  EXPECT_TRUE(f.capture().error_events().empty());
}

TEST(KeystrokeCapture, OneBackSpaceResolvesCxWithOneLatency) {
  TypingFixture f("cat");
  f.type("c", 1000.0);
  f.type("x", 1000.25);  // released at 1000.375
  ASSERT_EQ(f.capture().error_events().size(), 1u);
  EXPECT_EQ(f.capture().active_error(), 0u);
  EXPECT_EQ(dumps(to_record(f.capture().error_events()[0])),
            R"({"error_type": "wrong_key", "started_at_index": 1, "expected_char": "a", )"
            R"("typed_char": "x", "typed_snapshot": "cx", "start_time": 1000.375, )"
            R"("resolved": false, "resolved_time": null, "correction_latency": null, )"
            R"("backspaces_used": 0, "ended_session_unresolved": false})");
  EXPECT_EQ(f.entry(1)["is_correct"], false);
  EXPECT_TRUE(f.capture().digraph_log().empty());  // a wrong letter breaks the run

  f.backspace(1001.0);  // released at 1001.125
  const Json error = to_record(f.capture().error_events()[0]);
  EXPECT_EQ(error["resolved"], true);
  EXPECT_EQ(error["resolved_time"], 1001.125);
  EXPECT_EQ(error["correction_latency"], 0.75);
  EXPECT_EQ(error["backspaces_used"], 1);
  EXPECT_FALSE(f.capture().active_error());
  EXPECT_EQ(f.capture().error_latencies(), std::vector<double>{0.75});
  EXPECT_EQ(dumps(f.entry(2)),
            R"({"event_type": "CORRECTION", "index": 2, "key": "BACKSPACE", "press_time": null, )"
            R"("release_time": 1001.125, "dwell_time": null, "flight_time": null, )"
            R"("is_correct": false})");
  EXPECT_EQ(stats_of(f)["total_keys_pressed"], 3);
  EXPECT_EQ(stats_of(f)["total_backspaces"], 1);

  // The next key's flight runs from the last character release before the BackSpace,
  // and the correction between 'c' and 'a' keeps them from forming a pair.
  f.type("a", 1001.5);
  EXPECT_EQ(f.entry(3)["flight_time"], 1.125);
  EXPECT_EQ(f.entry(3)["is_correct"], true);
  EXPECT_TRUE(f.capture().digraph_log().empty());
}

TEST(KeystrokeCapture, CxyNeedsTwoBackSpacesAndGivesOneLatency) {
  TypingFixture f("cats");  // 'cxy' would complete a target of three letters
  f.type_text("cxy", 1000.0);
  ASSERT_EQ(f.capture().error_events().size(), 1u);  // no second event while one is open
  EXPECT_EQ(to_record(f.capture().error_events()[0])["typed_snapshot"], "cx");

  f.backspace(1001.0);
  EXPECT_EQ(to_record(f.capture().error_events()[0])["backspaces_used"], 1);
  EXPECT_EQ(to_record(f.capture().error_events()[0])["resolved"], false);
  EXPECT_EQ(f.capture().active_error(), 0u);

  f.backspace(1001.5);
  EXPECT_EQ(to_record(f.capture().error_events()[0])["backspaces_used"], 2);
  EXPECT_EQ(to_record(f.capture().error_events()[0])["resolved"], true);
  EXPECT_EQ(to_record(f.capture().error_events()[0])["correction_latency"],
            1.25);                                                     // from x's release
  EXPECT_EQ(f.capture().error_latencies(), std::vector<double>{0.5});  // from y's release
}

TEST(KeystrokeCapture, PastingPastTheEndOpensAnErrorWithNoExpectedCharAndCompletes) {
  TypingFixture f("ab");
  f.type("a", 1000.0);
  f.press(named_key("Control_L", 37), 1000.25);
  f.press({"v", "\x16", 'v'}, 1000.5);
  f.view.input = "abc";
  f.release({"v", "\x16", 'v'}, 1000.625);

  EXPECT_EQ(dumps(f.event_details("completion_threshold_reached")),
            R"({"typed_length": 3, "target_length": 2, "exact_match": false})");
  const auto records = load_json_lines(f.dir / "typing_sessions.json");
  ASSERT_EQ(records.size(), 1u);
  const Json& error = records[0]["error_events"][0];
  EXPECT_EQ(error["started_at_index"], 2);
  EXPECT_EQ(error["expected_char"], "");
  EXPECT_EQ(error["typed_char"], "c");
  EXPECT_EQ(error["ended_session_unresolved"], true);
  EXPECT_EQ(records[0]["keystrokes"][1]["event_type"], "OTHER");
  EXPECT_EQ(records[0]["keystrokes"][1]["key"], "\x16");
  EXPECT_EQ(records[0]["final_typed_text"], "abc");
  EXPECT_EQ(records[0]["completed_clean"], false);
  EXPECT_EQ(stats_of(f)["total_keys_pressed"], 2);  // 'a' and 'v'; Control does not count
}

TEST(KeystrokeCapture, BackSpaceOnAnEmptyBoxLogsACorrectionAtIndexOne) {
  TypingFixture f("cat");
  f.backspace(1000.0);
  ASSERT_EQ(f.capture().keystroke_log().size(), 1u);
  EXPECT_EQ(f.entry(0)["event_type"], "CORRECTION");
  EXPECT_EQ(f.entry(0)["index"], 1);
  EXPECT_TRUE(f.capture().error_latencies().empty());
  EXPECT_FALSE(f.capture().last_release_time());  // BackSpace is not a character release
}

TEST(KeystrokeCapture, ATrailingBlankIsStrippedFromTheTypedText) {
  TypingFixture f("a b");
  f.type_text("a ", 1000.0);
  EXPECT_EQ(f.entry(1)["event_type"], "SPACE");
  EXPECT_EQ(f.entry(1)["index"], 0);
  EXPECT_EQ(f.entry(1)["is_correct"], true);
  EXPECT_TRUE(f.capture().digraph_log().empty());
}

TEST(KeystrokeCapture, ModifiersAreNotCountedArrowsAreAndNeitherIsLogged) {
  TypingFixture f("cat");
  const char* names[] = {"Shift_L", "Shift_R", "Control_L", "Control_R",
                         "Alt_L",   "Alt_R",   "Left",      "Caps_Lock"};
  int code = 100;
  for (const char* name : names) {
    f.press(named_key(name, code), 1000.0);
    f.release(named_key(name, code), 1000.125);
    ++code;
  }
  EXPECT_EQ(stats_of(f)["total_keys_pressed"], 2);
  const Json saved = *loads(f.dir.read(SETTINGS_FILE));
  EXPECT_EQ(saved["profile_stats"]["Guest"]["total_keys_pressed"], 2);
  EXPECT_TRUE(f.capture().keystroke_log().empty());
  EXPECT_TRUE(f.capture().press_times().empty());
  EXPECT_FALSE(f.capture().last_release_time());
  EXPECT_FALSE(f.capture().typing_start_time());
}

TEST(KeystrokeCapture, KeysAreIgnoredWithoutFocusOrWhileTheLessonIsHidden) {
  for (const bool focused : {false, true}) {
    TypingFixture f("cat");
    f.view.focused = focused;
    f.view.shown = !focused;
    f.type("c", 1000.0);
    f.backspace(1000.5);
    EXPECT_TRUE(f.capture().keystroke_log().empty());
    EXPECT_TRUE(f.state().profile_stats.empty());
    EXPECT_FALSE(f.view.input_marks);
  }
}

// The Return that finished the wizard or closed a result card, a key held across the
// end of the last sentence: their releases land in the box, but nothing was typed into
// this sentence, so the next key has no flight time and nothing else is timed.
TEST(KeystrokeCapture, AReleaseWhosePressTheBoxNeverSawTimesNothing) {
  struct Case {
    const char* what;
    KeyInput key;
    bool pressed_before_reset;  // else pressed while the box lacked the focus
  };
  const Case cases[] = {
      {"Return on a button", {"Return", "\r", 36}, false},
      {"a letter", char_key("c"), false},
      {"BackSpace", kBackSpace, false},
      {"a letter held across the reset", char_key("t"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TypingFixture f("cat");
    f.type("x", 999.0);  // a letter entry that a BackSpace release would take a latency from
    f.view.focused = c.pressed_before_reset;
    f.press(c.key, 999.5);
    f.view.focused = true;
    if (c.pressed_before_reset) StateSeam::clear_capture(*f.app);  // a new sentence
    const std::size_t entries = f.capture().keystroke_log().size();
    const std::optional<double> last_release = f.capture().last_release_time();
    f.release(c.key, 1000.0);
    EXPECT_EQ(f.capture().keystroke_log().size(), entries);
    EXPECT_TRUE(f.capture().error_latencies().empty());
    f.type("a", 1003.5);
    const Json expected_flight = last_release ? Json(1003.5 - *last_release) : Json(nullptr);
    EXPECT_EQ(f.entry(entries)["flight_time"], expected_flight);
  }
}

// The press counts the key for the profile, which rewrites the settings file, and the
// release saves the last-known state: neither write may delay the key's own time.
TEST(KeystrokeCapture, KeysAreTimedBeforeTheFilesTheyWrite) {
  testing::TempDir dir;
  SlowDiskClock clock(dir.path());
  ScriptedRandom random;
  testing::RecordingShellWindow window;
  testing::RecordingLessonView view;
  testing::ConsoleCapture console;
  AppController app(dir.path(), clock, random, window, DeveloperMode::off, console);
  app.load_settings();
  // The start-up read of the history writes its index on the store's thread; only the
  // handlers' own writes may move this clock.
  app.wait_for_session_file_reads();
  app.attach_lesson_view(view);
  app.choose_first_sentence();
  StateSeam::state(app).target_text = "cat";
  double t = 1000.0;
  for (const char* ch : {"c", "a"}) {
    clock.set(t);
    app.key_pressed(char_key(ch));
    view.input += ch;
    clock.set(t + 0.125);
    app.check_text(char_key(ch));
    t += 0.5;
  }
  ASSERT_EQ(app.capture().keystroke_log().size(), 2u);
  EXPECT_EQ(to_record(app.capture().keystroke_log()[1]), (Json{{"event_type", "CHARACTER"},
                                                               {"index", 1},
                                                               {"key", "a"},
                                                               {"press_time", 1000.5},
                                                               {"release_time", 1000.625},
                                                               {"dwell_time", 0.125},
                                                               {"flight_time", 0.375},
                                                               {"is_correct", true}}));
}

TEST(KeystrokeCapture, APressPairsWithOneReleaseOnly) {
  TypingFixture f("cat");
  f.type("c", 1000.0);
  f.release(char_key("c"), 1002.0);  // again, with no new press in the box
  ASSERT_EQ(f.capture().keystroke_log().size(), 1u);
  EXPECT_EQ(f.capture().last_release_time(), 1000.125);
}

TEST(KeystrokeCapture, ARepeatedPressBeforeOneReleaseGivesOneEntryFromTheLastPress) {
  TypingFixture f("cat");
  f.press(char_key("c"), 1000.0);
  f.press(char_key("c"), 1000.25);
  f.view.input = "c";
  f.release(char_key("c"), 1000.375);
  ASSERT_EQ(f.capture().keystroke_log().size(), 1u);
  EXPECT_EQ(f.entry(0)["press_time"], 1000.25);
  EXPECT_EQ(f.entry(0)["dwell_time"], 0.125);
}

TEST(KeystrokeCapture, ConsoleLinesForFlightDwellLatencyAndBackSpace) {
  TypingFixture f("cat");
  f.console.str("");
  f.type("c", 1000.0);
  f.type("x", 1000.25);
  f.backspace(1001.0);
  EXPECT_EQ(f.console.text(),
            "DWELL: c 0.125\nFLIGHT: x 0.125\nDWELL: x 0.125\n"
            "ERROR DETECTION LATENCY: 0.75\nBACKSPACE logged\n");
}

TEST(KeystrokeCapture, AFailedCounterSaveIsReportedAndTheKeyIsStillCaptured) {
  TypingFixture f("cat");
  std::filesystem::remove(f.dir / SETTINGS_FILE);
  std::filesystem::create_directory(f.dir / SETTINGS_FILE);
  f.console.str("");
  f.type("c", 1000.0);
  f.backspace(1000.5);
  EXPECT_EQ(f.capture().keystroke_log().size(), 2u);
  EXPECT_EQ(stats_of(f)["total_keys_pressed"], 2);
  EXPECT_EQ(stats_of(f)["total_backspaces"], 1);
  EXPECT_NE(f.console.text().find("Could not save settings: "), std::string::npos);
}

TEST(KeystrokeCapture, EachCharacterAndBackSpaceReleaseSavesTheLastKnownState) {
  TypingFixture f("cat");
  f.type("c", 1000.0);
  Json state = f.app->load_last_known_state();
  EXPECT_EQ(state["reason"], "key_release_character");
  EXPECT_EQ(state["typed_text"], "c");
  EXPECT_EQ(state["keystroke_count"], 0);  // saved before the entry is added
  f.backspace(1000.5);
  state = f.app->load_last_known_state();
  EXPECT_EQ(state["reason"], "key_release_backspace");
  EXPECT_EQ(state["typed_text"], "");
}

}  // namespace
}  // namespace ks
