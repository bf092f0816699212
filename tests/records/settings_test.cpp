/*
 * Tests the settings record: reading and writing the settings file, the per-key corrections made
 * when parsed JSON becomes a Settings value, and the helpers that read window-size and UI-scale
 * choices. Each file test works in a fresh temporary folder and passes the fixed time kNow, so the
 * name given to a moved-aside file is known in advance. load_from skips the file and sends a JSON
 * text straight through loads and settings_from_json, which isolates the corrections. Saved files
 * are compared byte for byte with kDefaultsFile, so key order, indentation and spacing are all
 * part of what is checked.
 */
#include "records/settings.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "records/settings_file.hpp"
#include "records/settings_options.hpp"
#include "support/clock.hpp"
#include "support/files.hpp"
#include "testing/console_capture.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

// Bytes of json.dumps(defaults, indent=4) from CPython.
const char* const kDefaultsFile = R"({
    "sound_enabled": false,
    "visual_feedback_enabled": true,
    "result_cards_enabled": true,
    "result_cards_skip_until_session": 0,
    "result_card_frequency": 1,
    "result_card_geometry": null,
    "window_size_label": "Standard",
    "selected_window_size": "Standard - 1200 x 750",
    "ui_scale_label": "Standard",
    "selected_ui_scale": "Standard",
    "current_user": "Guest",
    "user_profiles": [
        "Guest"
    ],
    "profile_baselines": {},
    "profile_stats": {},
    "beta_intro_seen": false,
    "start_here_prompt_seen": false,
    "feedback_hint_seen": false,
    "gapp_version": "gapp_v0",
    "practice_focus": "Build Comfort",
    "current_plan_stage": "Warm Up",
    "keyboard_layout": "",
    "show_finger_colours": false,
    "ui_theme": "Standard",
    "typing_marks": "",
    "lesson_font": "Standard",
    "spoken_feedback": ""
})";

// Fixed clock value given to every load. The moved-aside name depends on it, and the same-second
// test relies on two loads sharing it.
constexpr double kNow = 1700000000.0;

// Parses the text and converts it with no file involved. The dereference assumes loads yields a
// value for the well-formed texts used in these tests.
Settings load_from(const std::string& json) { return settings_from_json(*loads(json)); }

// A missing file is not counted as read. The exact default text is written in its place, so this
// comparison also pins the key order and the four-space indentation.
TEST(SettingsFile, MissingFileIsCreatedWithTheTwentySixDefaults) {
  testing::TempDir dir;
  const auto loaded = load_settings_file(dir / SETTINGS_FILE, kNow, testing::quiet_console());
  EXPECT_FALSE(loaded.read_from_file);
  EXPECT_EQ(dir.read(SETTINGS_FILE), kDefaultsFile);
  EXPECT_EQ(loaded.settings.user_profiles, std::vector<std::string>{"Guest"});
}

// The broken texts include a cut-off value, valid JSON that is not an object, an empty file, and
// stray raw bytes before an empty object. Each must be handled as damage.
TEST(SettingsFile, UnreadableFileIsMovedAsideAndReplacedByDefaults) {
  for (const std::string broken : {"{\"sound_enabled\": tr", "[1, 2]", "", "\xff\xfe{}"}) {
    testing::TempDir dir;
    dir.write(SETTINGS_FILE, broken);
    testing::ConsoleCapture out;
    const auto loaded = load_settings_file(dir / SETTINGS_FILE, kNow, out);
    // The expected aside name is the file name, then ".unreadable-", then kNow as local
    // year-month-day-hour-minute-second. It is built with the same formatter the loader is
    // expected to use.
    const std::string aside =
        std::string("settings.json.unreadable-") + format_local_time(kNow, "%Y%m%d-%H%M%S");
    ASSERT_TRUE(loaded.moved_aside_to);
    EXPECT_EQ(loaded.moved_aside_to->filename(), aside);
    // The aside copy keeps the broken bytes unchanged, and the defaults are written under the
    // original name.
    EXPECT_EQ(dir.read(aside), broken);
    EXPECT_EQ(dir.read(SETTINGS_FILE), kDefaultsFile);
    // The console message must say where the file went; the captured text is printed on failure.
    EXPECT_NE(out.text().find("moved it to " + aside), std::string::npos) << out.text();
    EXPECT_FALSE(loaded.settings.sound_enabled);
  }
}

TEST(SettingsFile, NestingTooDeepToReadIsDamageAndMovedAside) {
  testing::TempDir dir;
  // Fifty thousand nested brackets under one profile's stats. The load must treat this as damage,
  // moving the file aside and writing defaults, and must not fail in any other way.
  const std::string deep =
      "{\"profile_stats\": {\"Ann\": " + std::string(50000, '[') + std::string(50000, ']') + "}}";
  dir.write(SETTINGS_FILE, deep);
  testing::ConsoleCapture out;
  const auto loaded = load_settings_file(dir / SETTINGS_FILE, kNow, out);
  ASSERT_TRUE(loaded.moved_aside_to);
  EXPECT_EQ(dir.read(loaded.moved_aside_to->filename().string()), deep);
  EXPECT_EQ(dir.read(SETTINGS_FILE), kDefaultsFile);
}

// No permission, a FIFO or a folder says nothing about the content: the file stays
// where and as it is, and nothing is written in its place.
TEST(SettingsFile, AFileThatCannotBeOpenedIsLeftAlone) {
  testing::TempDir dir;
  // A named pipe stands where the file should be. Opening a FIFO for reading with no writer can
  // block, so the loader has to recognise it as not a regular file and report that instead.
  ASSERT_EQ(::mkfifo((dir / SETTINGS_FILE).c_str(), 0600), 0);
  testing::ConsoleCapture out;
  const auto loaded = load_settings_file(dir / SETTINGS_FILE, kNow, out);
  EXPECT_FALSE(loaded.moved_aside_to);
  ASSERT_TRUE(loaded.unreadable);
  EXPECT_NE(loaded.unreadable->find("Not a regular file"), std::string::npos);
  // Only the pipe remains in the folder: no aside copy was made and no defaults file was written.
  EXPECT_EQ(testing::list_folder(dir.path()), std::vector<std::string>{SETTINGS_FILE});
  // Saving to the same path also fails with FileError, so the default settings returned here
  // cannot replace the pipe later.
  EXPECT_THROW(save_settings_file(dir / SETTINGS_FILE, loaded.settings), FileError);
}

// A number no double holds reads as infinity: only that value falls back.
TEST(SettingsFile, AnOversizedNumberResetsThatValueAlone) {
  testing::TempDir dir;
  // The values 1e400 and -1e400 overflow a double. The frequency falls back to 1 and the skip
  // count to 0, while sound_enabled and current_user keep their stored values and the file stays
  // in place.
  dir.write(SETTINGS_FILE,
            "{\"sound_enabled\": true, \"result_card_frequency\": 1e400, "
            "\"result_cards_skip_until_session\": -1e400, \"current_user\": \"Ann\"}");
  const auto loaded = load_settings_file(dir / SETTINGS_FILE, kNow, testing::quiet_console());
  EXPECT_FALSE(loaded.moved_aside_to);
  EXPECT_TRUE(loaded.settings.sound_enabled);
  EXPECT_EQ(loaded.settings.current_user, "Ann");
  EXPECT_EQ(loaded.settings.result_card_frequency, 1);
  EXPECT_EQ(loaded.settings.result_cards_skip_until_session, 0);
}

// Both loads use kNow, so both would produce the same aside name. The second load must pick a
// different name so the first copy survives.
TEST(SettingsFile, SecondUnreadableFileInTheSameSecondDoesNotOverwriteTheFirst) {
  testing::TempDir dir;
  testing::ConsoleCapture out;
  dir.write(SETTINGS_FILE, "first");
  load_settings_file(dir / SETTINGS_FILE, kNow, out);
  dir.write(SETTINGS_FILE, "second");
  const auto loaded = load_settings_file(dir / SETTINGS_FILE, kNow, out);
  ASSERT_TRUE(loaded.moved_aside_to);
  // The aside path returned by the second load holds the second file's bytes.
  EXPECT_EQ(dir.read(loaded.moved_aside_to->filename()), "second");
  // Three entries remain: two aside copies and the fresh defaults file.
  EXPECT_EQ(testing::list_folder(dir.path()).size(), 3u);
}

TEST(SettingsFile, UnwritableFolderPrintsAndKeepsDefaults) {
  testing::TempDir dir;
  testing::ConsoleCapture out;
  // The folder "missing" does not exist, so the defaults cannot be written. The load still returns
  // defaults, and the printed text must begin with the failure message (rfind at position 0 is a
  // starts-with test).
  const auto loaded = load_settings_file(dir / "missing" / SETTINGS_FILE, kNow, out);
  EXPECT_EQ(loaded.settings.current_user, "Guest");
  EXPECT_EQ(out.text().rfind("Could not create settings file: ", 0), 0u) << out.text();
}

TEST(SettingsFile, SavedValuesLoadBack) {
  testing::TempDir dir;
  Settings s;
  s.sound_enabled = true;
  s.result_card_geometry = "420x300+10-20";
  s.current_user = "Ann";
  s.user_profiles = {"Guest", "Ann"};
  s.profile_stats = Json{{"Ann", {{"total_keys_pressed", 3}}}};
  s.selected_window_size = "Large - 1400 x 850";
  save_settings_file(dir / SETTINGS_FILE, s);
  const auto loaded = load_settings_file(dir / SETTINGS_FILE, kNow, testing::quiet_console());
  EXPECT_TRUE(loaded.read_from_file);
  // Comparing the JSON forms checks every field at once, including the optional geometry and the
  // nested stats object.
  EXPECT_EQ(settings_to_json(loaded.settings), settings_to_json(s));
}

TEST(SettingsFile, ProfileNamesOfAnyCharactersRoundTrip) {
  testing::TempDir dir;
  // The names include leading, trailing and doubled blanks, slashes and backslashes, both kinds of
  // quote, a tab, JSON-looking text, and several non-ASCII byte sequences.
  const std::vector<std::string> names = {"Guest",
                                          "  two  blanks ",
                                          "a/b\\c",
                                          "say \"hi\" 'x'",
                                          "\xd0\x90\xd0\xbd\xd1\x8f",
                                          "\xe7\x94\xb0\xe4\xb8\xad",
                                          "\xf0\x9f\x98\x80 smile",
                                          "tab\there",
                                          "{\"user\": 1}"};
  Settings s;
  s.user_profiles = names;
  // The current user is one of the names containing non-ASCII bytes.
  s.current_user = names[6];
  for (const auto& n : names) s.profile_stats[n] = Json{{"total_keys_pressed", 1}};
  save_settings_file(dir / SETTINGS_FILE, s);
  const std::string bytes = dir.read(SETTINGS_FILE);
  // Where char is signed, bytes of 0x80 and above are negative, and c > 0 also rules out NUL. The
  // file must therefore be pure ASCII, with non-ASCII characters written as escapes, yet still
  // load back to the same names.
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) { return c > 0; }));
  const auto loaded =
      load_settings_file(dir / SETTINGS_FILE, kNow, testing::quiet_console()).settings;
  EXPECT_EQ(loaded.user_profiles, names);
  EXPECT_EQ(loaded.current_user, names[6]);
  EXPECT_EQ(loaded.profile_stats, s.profile_stats);
}

// The frequency must be an integer of at least 1. Zero, negatives, numeric strings, floats (even
// 2.0), booleans and null all reset it to 1, while 4 is kept.
TEST(SettingsLoad, IntegerCorrections) {
  struct Case {
    const char* stored;
    long long frequency;
  };
  for (const Case c : {Case{"0", 1},
                       {"-3", 1},
                       {"\"2\"", 1},
                       {"2.5", 1},
                       {"2.0", 1},
                       {"true", 1},
                       {"null", 1},
                       {"4", 4}}) {
    EXPECT_EQ(load_from(std::string("{\"result_card_frequency\": ") + c.stored + "}")
                  .result_card_frequency,
              c.frequency)
        << c.stored;
  }
  // The skip count also refuses a numeric string and falls back to 0, but keeps the integer 7.
  EXPECT_EQ(
      load_from(R"({"result_cards_skip_until_session": "5"})").result_cards_skip_until_session, 0);
  EXPECT_EQ(load_from(R"({"result_cards_skip_until_session": 7})").result_cards_skip_until_session,
            7);
  // The non-empty string "no" leaves result cards enabled; only false turns them off here.
  EXPECT_TRUE(load_from(R"({"result_cards_enabled": "no"})").result_cards_enabled);
  EXPECT_FALSE(load_from(R"({"result_cards_enabled": false})").result_cards_enabled);
}

TEST(SettingsLoad, GeometryKeptOnlyWhenATextWithAnX) {
  EXPECT_EQ(load_from(R"({"result_card_geometry": "420x300+5+5"})").result_card_geometry,
            "420x300+5+5");
  // A lone "x" is accepted, so the only check is for a string containing an 'x', not for a valid
  // size.
  EXPECT_EQ(load_from(R"({"result_card_geometry": "x"})").result_card_geometry, "x");
  // An empty string, a string with no 'x', a number, null, and a list holding a valid-looking
  // string all become nullopt.
  for (const char* bad : {"\"\"", "\"420 300\"", "42", "null", "[\"1x2\"]"}) {
    EXPECT_EQ(
        load_from(std::string("{\"result_card_geometry\": ") + bad + "}").result_card_geometry,
        std::nullopt)
        << bad;
  }
}

TEST(SettingsLoad, ProfileListAlwaysHoldsGuestAndCurrentUserIsTakenAsStored) {
  const auto s = load_from(R"({"current_user": "Zed", "user_profiles": ["Ann", "Bob"]})");
  // When "Guest" is missing it is put first and the other names keep their order.
  EXPECT_EQ(s.user_profiles, (std::vector<std::string>{"Guest", "Ann", "Bob"}));
  // current_user is not checked against the profile list: "Zed" is kept even though no profile has
  // that name.
  EXPECT_EQ(s.current_user, "Zed");
  // When "Guest" is already present anywhere in the list, it is left where it is.
  EXPECT_EQ(load_from(R"({"user_profiles": ["Ann", "Guest"]})").user_profiles,
            (std::vector<std::string>{"Ann", "Guest"}));
  // A list stored as a plain string is discarded, leaving only "Guest".
  EXPECT_EQ(load_from(R"({"user_profiles": "Ann"})").user_profiles,
            std::vector<std::string>{"Guest"});
  EXPECT_EQ(load_from(R"({"current_user": 5})").current_user, "Guest");
  // Stats that are not a JSON object are replaced by an empty object.
  EXPECT_EQ(load_from(R"({"profile_stats": [1]})").profile_stats, Json::object());
}

// Fields that hold one of a fixed set of choices fall back to their defaults for unknown text.
// window_size_label is not among them and keeps "Huge".
TEST(SettingsLoad, ChoicesFallBackToTheirDefaults) {
  auto s = load_from(
      R"({"selected_window_size": "Huge", "window_size_label": "Huge", "selected_ui_scale": "Tiny",
          "practice_focus": "Juggling", "current_plan_stage": "   ", "gapp_version": "gapp_v9"})");
  EXPECT_EQ(s.selected_window_size, "Standard - 1200 x 750");
  EXPECT_EQ(s.window_size_label, "Huge");
  EXPECT_EQ(s.selected_ui_scale, "Standard");
  EXPECT_EQ(s.practice_focus, "Build Comfort");
  // A stage of only blanks falls back, while the padded known name below is accepted and stored
  // with its blanks. Matching therefore ignores surrounding blanks, but the stored text keeps
  // them.
  EXPECT_EQ(s.current_plan_stage, "Warm Up");
  EXPECT_EQ(s.gapp_version, "gapp_v0");
  s = load_from(R"({"selected_window_size": "Compact - 1000 x 600", "selected_ui_scale":
      "Large Text", "practice_focus": "Build Speed", "current_plan_stage": " Active Practice "})");
  EXPECT_EQ(s.selected_window_size, "Compact - 1000 x 600");
  EXPECT_EQ(s.selected_ui_scale, "Large Text");
  EXPECT_EQ(s.practice_focus, "Build Speed");
  EXPECT_EQ(s.current_plan_stage, " Active Practice ");
}

// Flags follow truthiness: 1, "yes" and [0] (a non-empty list, even one holding 0) are true, while
// "" and null are false.
TEST(SettingsLoad, FlagsActByTheirTruthValue) {
  const auto s = load_from(
      R"({"sound_enabled": 1, "visual_feedback_enabled": "", "beta_intro_seen": "yes",
          "start_here_prompt_seen": null, "feedback_hint_seen": [0]})");
  EXPECT_TRUE(s.sound_enabled);
  EXPECT_FALSE(s.visual_feedback_enabled);
  EXPECT_TRUE(s.beta_intro_seen);
  EXPECT_FALSE(s.start_here_prompt_seen);
  EXPECT_TRUE(s.feedback_hint_seen);
}

TEST(SettingsOptions, SizeTexts) {
  // The choice text "W x H" after the dash becomes "WxH". A label without the size part gives
  // nullopt.
  EXPECT_EQ(window_size_for_choice("Large - 1400 x 850"), "1400x850");
  EXPECT_EQ(window_size_for_choice("Large"), std::nullopt);
  const auto size = parse_size_text("1400x850");
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 1400);
  EXPECT_EQ(size->height, 850);
  // parse_size_text needs two positive integers joined by one 'x' and nothing else. An empty or
  // missing part, a non-digit, a zero width or a trailing offset all fail.
  for (const char* bad : {"", "x", "1400x", "14a0x850", "0x5", "1400x850+1"}) {
    EXPECT_FALSE(parse_size_text(bad)) << bad;
  }
}

TEST(SettingsFile, KeyboardKeysAreAppendedAndOlderFilesLoadUnchanged) {
  testing::TempDir dir;
  // A file written before the keyboard keys existed: everything else as saved.
  dir.write(SETTINGS_FILE, R"({"sound_enabled": true, "current_user": "Ana",
      "user_profiles": ["Guest", "Ana"], "current_plan_stage": "Active Practice"})");
  auto loaded = load_settings_file(dir / SETTINGS_FILE, kNow, testing::quiet_console());
  EXPECT_TRUE(loaded.settings.sound_enabled);
  EXPECT_EQ(loaded.settings.current_user, "Ana");
  // Keys absent from an older file take their defaults, and the keys that are present load
  // unchanged.
  EXPECT_EQ(loaded.settings.keyboard_layout, "");
  EXPECT_FALSE(loaded.settings.show_finger_colours);

  loaded.settings.keyboard_layout = "de(neo)";
  loaded.settings.show_finger_colours = true;
  const Json saved = settings_to_json(loaded.settings);
  // Output follows the default key order, so show_finger_colours is fifth from the end, ahead of
  // the four display keys.
  EXPECT_EQ(std::prev(saved.end(), 5).key(), "show_finger_colours");
  const Settings again = settings_from_json(saved);
  EXPECT_EQ(again.keyboard_layout, "de(neo)");
  EXPECT_TRUE(again.show_finger_colours);
  // A layout that is no text is ignored; a name that no keymap knows is the lesson's to
  // refuse, with its fallback, so it is kept as written.
  EXPECT_EQ(load_from(R"({"keyboard_layout": 7})").keyboard_layout, "");
  // The raw-string delimiter x is needed because the text contains )" which would otherwise end
  // the literal.
  EXPECT_EQ(load_from(R"x({"keyboard_layout": "zz(none)"})x").keyboard_layout, "zz(none)");
}

TEST(SettingsFile, DisplayKeysAreAppendedAndCorrectedOnLoad) {
  // An older file lacks them: the defaults, with marks and spoken feedback left unchosen.
  const Settings old = load_from(R"({"sound_enabled": true, "show_finger_colours": true})");
  EXPECT_EQ(old.ui_theme, "Standard");
  EXPECT_EQ(old.typing_marks, "");
  EXPECT_EQ(old.lesson_font, "Standard");
  EXPECT_EQ(old.spoken_feedback, "");

  Settings chosen;
  chosen.ui_theme = "High contrast";
  chosen.typing_marks = "colour only";
  chosen.lesson_font = "OpenDyslexic";
  chosen.spoken_feedback = "every word";
  const Json saved = settings_to_json(chosen);
  std::vector<std::string> last;
  for (auto it = std::prev(saved.end(), 4); it != saved.end(); ++it) last.push_back(it.key());
  // The four display keys are the last four written, in this order.
  EXPECT_EQ(last, (std::vector<std::string>{"ui_theme", "typing_marks", "lesson_font",
                                            "spoken_feedback"}));
  const Settings again = settings_from_json(saved);
  EXPECT_EQ(again.ui_theme, "High contrast");
  EXPECT_EQ(again.typing_marks, "colour only");
  EXPECT_EQ(again.lesson_font, "OpenDyslexic");
  EXPECT_EQ(again.spoken_feedback, "every word");

  // Anything that is not one of the choices falls back, whatever its type.
  const Settings bad = load_from(R"({"ui_theme": "high contrast", "typing_marks": true,
      "lesson_font": "Comic Sans", "spoken_feedback": 3})");
  EXPECT_EQ(bad.ui_theme, "Standard");
  EXPECT_EQ(bad.typing_marks, "");
  EXPECT_EQ(bad.lesson_font, "Standard");
  EXPECT_EQ(bad.spoken_feedback, "");
}

TEST(SettingsOptions, UiScaleFactors) {
  // Known labels map to 1.0, 1.25 and 1.5, and any other label, including empty, maps to 1.0.
  EXPECT_EQ(ui_scale_factor("Standard"), 1.0);
  EXPECT_EQ(ui_scale_factor("Large Text"), 1.25);
  EXPECT_EQ(ui_scale_factor("Extra Large Text"), 1.5);
  // The applied label is kept as stored, so it may be anything.
  EXPECT_EQ(ui_scale_factor("Huge"), 1.0);
  EXPECT_EQ(ui_scale_factor(""), 1.0);
}

}  // namespace
}  // namespace ks
