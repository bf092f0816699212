/*
 * Tests the app controller through a fixture that starts it on a temporary folder and records
 * window calls, view updates and console output. Start-up tests cover default settings, damaged or
 * unopenable settings files, a saved window size and the background read of the session file.
 * Other tests cover the last-known-state snapshot, closing, the error hook for a failing UI
 * callback, the sound toggle and window resizing. Most tests read results back from the files the
 * controller writes, so they check what is stored as well as what is shown.
 */
#include "flow/controller/app_controller.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "controller_fixture.hpp"
#include "records/debug_log.hpp"
#include "support/files.hpp"
#include "testing/state_seam.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

using testing::ControllerFixture;

TEST(AppStart, EmptyFolderGetsDefaultSettingsAndTheStartRecords) {
  ControllerFixture f;
  auto& app = f.start();
  EXPECT_FALSE(app.state().target_text.empty());
  EXPECT_EQ(app.learning().recent_sentences, std::vector<std::string>{app.state().target_text});
  // The lesson id is checked only by its length of 36 characters.
  EXPECT_EQ(app.state().current_lesson_id.size(), 36u);
  EXPECT_EQ(app.state().baseline_prompts.size(), 3u);
  // Recording the start writes one debug event and refreshes the last-known state read below.
  app.record_app_started();
  EXPECT_TRUE(f.window.calls.empty());  // no saved size to apply
  const Json settings = *loads(f.dir.read(SETTINGS_FILE));
  // The default settings file holds 26 keys, with Guest as the only profile.
  EXPECT_EQ(settings.size(), 26u);
  EXPECT_EQ(settings["user_profiles"], Json::array({"Guest"}));
  const auto events = app.load_debug_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["event_type"], "app_started");
  EXPECT_EQ(events[0]["details"], Json::object());
  // The snapshot gives the start as its reason and has an empty typed text, since no key has been
  // pressed.
  const Json state = app.load_last_known_state();
  EXPECT_EQ(state["reason"], "app_started");
  EXPECT_EQ(state["target_text"], app.state().target_text);
  EXPECT_EQ(state["typed_text"], "");
  EXPECT_EQ(state["lesson_type"], "Lesson Type: General Practice");
}

// A damaged settings file is set aside; the typist is told once, in the window.
TEST(AppStart, SetAsideSettingsAreToldOnceWithWhereTheOldFileIs) {
  ControllerFixture f;
  // The settings are cut off mid-object, so they cannot be parsed.
  f.dir.write(SETTINGS_FILE, "{\"current_user\": \"Ann\",");
  f.console.str("");
  auto& app = f.start();
  // Starting shows no box by itself; the notice waits for show_start_notices, and a second call
  // adds no further box.
  EXPECT_TRUE(f.window.calls.empty());
  app.show_start_notices();
  app.show_start_notices();
  ASSERT_EQ(f.window.calls.size(), 1u);
  const std::string& box = f.window.calls[0];
  // The box text begins with its kind and title, and names the set-aside copy by a suffix after
  // the file name.
  EXPECT_EQ(box.rfind("info Settings were reset | ", 0), 0u) << box;
  EXPECT_NE(box.find("The old file was kept as settings.json.unreadable-"), std::string::npos);
}

// A settings file that cannot be opened (here a FIFO) is neither moved nor written
// over, whatever the typist does; they are told so once.
TEST(AppStart, UnopenableSettingsAreLeftAloneForTheWholeRun) {
  ControllerFixture f;
  // The settings path is made a named pipe, which the loader treats as not openable.
  ASSERT_EQ(::mkfifo((f.dir / SETTINGS_FILE).c_str(), 0600), 0);
  f.console.str("");
  auto& app = f.start();
  app.show_start_notices();
  ASSERT_EQ(f.window.calls.size(), 1u);
  EXPECT_EQ(f.window.calls[0].rfind("info Settings not loaded | ", 0), 0u);
  // A key press and a sound toggle would each reach the settings; here the change stays in memory
  // only, the pipe stays in place, and no settings.json.* copy appears.
  app.key_pressed({"a", "a", 38});
  app.toggle_sound_from_coach();
  EXPECT_TRUE(app.state().sound_enabled);
  EXPECT_TRUE(std::filesystem::is_fifo(f.dir / SETTINGS_FILE));
  for (const std::string& name : testing::list_folder(f.dir.path()))
    EXPECT_EQ(name.find("settings.json."), std::string::npos) << name;
}

TEST(AppStart, SessionCountsStayExactAroundTheBackgroundReadOfStartUp) {
  ControllerFixture f;
  // The file has four lines: two Guest sessions, one for Ana, and a line that is not JSON, which
  // the count skips, giving Guest 2.
  const std::string guest = R"({"user": "Guest", "keystrokes": []})";
  f.dir.write("typing_sessions.json",
              guest + "\n" + R"({"user": "Ana"})" + "\nbroken\n" + guest + "\n");
  auto& app = f.start();
  app.record_app_started();
  EXPECT_EQ(app.count_sessions_for_profile("Guest"), 2);  // beside the background read
  app.wait_for_session_file_reads();
  append_line(f.dir / "typing_sessions.json", guest);  // another program appends
  // The count of 3 includes the line appended after the start-up read ended, not only what that
  // read saw.
  EXPECT_EQ(app.count_sessions_for_profile("Guest"), 3);
  EXPECT_EQ(app.count_sessions_for_profile("Ana"), 1);
  app.update_current_user("Ana");  // a new profile's read replaces the first one
  EXPECT_EQ(app.count_sessions_for_profile("Ana"), 1);
  f.app.reset();  // and closing stops it
}

TEST(AppStart, SavedWindowSizeIsAppliedAndAnUnknownOneFallsBackToStandard) {
  struct Case {
    const char* stored;
    const char* resize;
    const char* choice;
  };
  // A known stored size is applied as is; the unknown "Huge" falls back to the standard entry and
  // its 1200x750 resize. The stored label is kept unchanged in both cases.
  for (const Case c : {Case{"Large - 1400 x 850", "resize 1400x850", "Large - 1400 x 850"},
                       {"Huge", "resize 1200x750", "Standard - 1200 x 750"}}) {
    ControllerFixture f;
    f.dir.write(SETTINGS_FILE, std::string("{\"selected_window_size\": \"") + c.stored +
                                   "\", \"window_size_label\": \"Odd\", \"sound_enabled\": true}");
    auto& app = f.start();
    EXPECT_EQ(f.window.calls, std::vector<std::string>{c.resize});
    EXPECT_EQ(app.state().selected_window_size, c.choice);
    EXPECT_EQ(app.state().window_size_label, "Odd");
    EXPECT_TRUE(app.state().sound_enabled);
  }
}

TEST(LastKnownStateFromScreen, ReadsTheTrimmedInputAndTheCaptureSizes) {
  ControllerFixture f;
  auto& app = f.start();
  // The target is set straight into the state so the snapshot has a known sentence.
  StateSeam::state(app).target_text = "cat";
  // The box holds spaces and a newline around "cx"; the snapshot stores the trimmed text and its
  // length of 2.
  f.view.input = "  cx \n";
  SentenceCapture& capture = StateSeam::capture(app);
  // Two characters are logged, the second one wrong, and one error is opened for the mismatch,
  // giving 2 keystrokes and 1 error event.
  capture.log_character({0, "c", 0.5, 1.0, std::nullopt, true});
  capture.log_character({1, "x", 1.5, 2.0, 0.5, false});
  capture.open_error_if_none("cx", "cat", 2.0);
  StateSeam::state(app).session_count = 4;
  app.update_last_known_state("key_release_character");
  const Json state = app.load_last_known_state();
  EXPECT_EQ(state["typed_text"], "cx");
  EXPECT_EQ(state["typed_length"], 2);
  EXPECT_EQ(state["keystroke_count"], 2);
  EXPECT_EQ(state["error_event_count"], 1);
  EXPECT_EQ(state["session_count"], 4);
}

TEST(AppClose, WritesEventAndStateThenDestroysTheWindow) {
  ControllerFixture f;
  auto& app = f.start();
  // Closing writes the close event and the state before the window is destroyed, so both can still
  // be read back.
  app.handle_app_close();
  EXPECT_EQ(f.window.calls, std::vector<std::string>{"destroy"});
  EXPECT_EQ(app.load_debug_events().back()["event_type"], "app_closed_normally");
  EXPECT_EQ(app.load_last_known_state()["reason"], "app_closed_normally");
}

TEST(AppClose, UnwritableFolderPrintsBothMessagesAndStillCloses) {
  ControllerFixture f;
  f.console.str("");
  // Starting on a folder that does not exist makes every write fail; each failure is printed, and
  // closing still destroys the window.
  f.start(f.dir / "not-there");
  f.app->handle_app_close();
  EXPECT_EQ(f.window.calls, std::vector<std::string>{"destroy"});
  EXPECT_NE(f.console.text().find("Could not create settings file: "), std::string::npos);
  EXPECT_NE(f.console.text().find("Could not write debug event: "), std::string::npos);
  EXPECT_NE(f.console.text().find("Could not write last known state: "), std::string::npos);
}

TEST(CallbackError, PrintsBannerLogsDetailsSavesStateAndShowsTheBox) {
  ControllerFixture f;
  auto& app = f.start();
  f.console.str("");
  // The traceback is printed under a fixed banner, stored in the event details with the type and
  // message, and followed by one error box.
  app.log_ui_callback_exception("std::runtime_error", "boom",
                                "Traceback\nstd::runtime_error: boom");
  EXPECT_EQ(f.console.text(),
            "\nKEYSTAVE INTERFACE ERROR\n------------------------\n"
            "Traceback\nstd::runtime_error: boom\n");
  const Json event = app.load_debug_events().back();
  EXPECT_EQ(event["event_type"], "ui_callback_exception");
  EXPECT_EQ(dumps(event["details"]),
            "{\"exception_type\": \"std::runtime_error\", \"exception_message\": \"boom\", "
            "\"traceback\": \"Traceback\\nstd::runtime_error: boom\"}");
  EXPECT_EQ(app.load_last_known_state()["reason"], "ui_callback_exception");
  EXPECT_EQ(f.window.calls,
            std::vector<std::string>{"error KeyStave encountered an error. | KeyStave ran into an "
                                     "unexpected error.\n\nPlease submit test data if possible."});
}

TEST(SoundToggle, FlipsButtonPanelAndFile) {
  ControllerFixture f;
  auto& app = f.start();
  // Sound starts off, so the first toggle turns it on; each toggle updates the button, the coach
  // status line and the saved file.
  app.toggle_sound_from_coach();
  EXPECT_EQ(f.view.sound_button, "Sound: On");
  EXPECT_EQ(f.view.coach[CoachLine::status], "Sound is on.");
  EXPECT_EQ((*loads(f.dir.read(SETTINGS_FILE)))["sound_enabled"], true);
  app.toggle_sound_from_coach();
  EXPECT_EQ(f.view.sound_button, "Sound: Off");
  EXPECT_EQ(f.view.coach[CoachLine::status], "Sound is off.");
  EXPECT_EQ((*loads(f.dir.read(SETTINGS_FILE)))["sound_enabled"], false);
  EXPECT_EQ(f.view.coach.size(), 1u);  // only the status line changes
}

TEST(SoundToggle, UnsavableSettingsRaiseForTheErrorHookButKeepTheChange) {
  ControllerFixture f;
  auto& app = f.start();
  // Replacing the settings file with a directory makes the save fail.
  std::filesystem::remove(f.dir / SETTINGS_FILE);
  std::filesystem::create_directory(f.dir / SETTINGS_FILE);  // cannot be replaced by a file
  // The toggle throws FileError after the in-memory flag has already flipped to on.
  EXPECT_THROW(app.toggle_sound_from_coach(), FileError);
  EXPECT_TRUE(app.state().sound_enabled);
}

TEST(WindowSize, SetWindowSizeStoresLabelResizesAndSaves) {
  ControllerFixture f;
  auto& app = f.start();
  // The window is resized with the size string, and the label is what the settings keep as
  // window_size_label.
  app.set_window_size("Large", "1400x850");
  EXPECT_EQ(f.window.calls, std::vector<std::string>{"resize 1400x850"});
  EXPECT_EQ((*loads(f.dir.read(SETTINGS_FILE)))["window_size_label"], "Large");
}

}  // namespace
}  // namespace ks
