/*
 * Starts the whole typing window over the fixture's data folder f.dir and checks what it writes
 * and shows. On an empty folder it writes default settings and three start-up events; saved
 * settings appear in the guide panel and size the window to the screen. Unreadable settings or
 * practice history are handled without losing the file, a failing button command is logged while
 * the window keeps working, and closing is recorded even when writing fails. Each test builds its
 * own AppFixture, and any file the test writes must be in place before f.start(), because start-up
 * reads them.
 */
#include "ui/typing_app.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <fstream>
#include <functional>

#include "app_fixture.hpp"
#include "records/debug_log.hpp"
#include "records/last_known_state.hpp"
#include "records/settings.hpp"
#include "records/settings_file.hpp"
#include "support/json.hpp"
#include "testing/console_capture.hpp"
#include "testing/without_file_override.hpp"

namespace ks {
namespace {

using testing::AppFixture;

// Converts widget text to std::string so comparisons with literals print readable values on
// failure.
std::string text_of(const QLabel* label) { return label->text().toStdString(); }
std::string text_of(const QPushButton* button) { return button->text().toStdString(); }

TEST(AppStartUp, EmptyFolderWritesDefaultsAndStartRecordsAndShowsTheLessonScreen) {
  AppFixture f;
  // Empties the captured console so the searches below see only what start-up prints.
  f.console.str("");
  auto& w = f.start();
  EXPECT_EQ(f.dir.read(SETTINGS_FILE), dumps_indent(settings_to_json(Settings{}), 4));
  const auto events = load_debug_events(f.dir / DEBUG_LOG_FILE, f.console);
  // Exactly three events, in order: the hint, the start, then the keyboard layout; any extra
  // start-up event fails this count.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0]["event_type"], "feedback_hint_shown");
  EXPECT_EQ(events[1]["event_type"], "app_started");
  EXPECT_EQ(events[1]["user"], "Guest");
  // No keymap offscreen: the layout chosen in Options, US by default.
  EXPECT_EQ(events[2]["event_type"], "keyboard_layout_detected");
  EXPECT_EQ(events[2]["details"]["layout"], "us");
  const Json state = load_last_known_state(f.dir / LAST_STATE_FILE);
  EXPECT_EQ(state["reason"], "app_started");
  // The start-up snapshot records the same target text that the prompt box shows.
  EXPECT_EQ(state["target_text"], w.lesson_frame->prompt_box->toPlainText().toStdString());
  EXPECT_EQ(state["typed_text"], "");
  EXPECT_EQ(state["lesson_type"], "Lesson Type: General Practice");

  EXPECT_EQ(w.windowTitle(), "KeyStave Beta");
  EXPECT_EQ(w.size(), QSize(1200, 750));
  EXPECT_EQ(w.shown_frame(), w.lesson_frame);
  EXPECT_EQ(w.focusWidget(), w.lesson_frame->input_box);
  const auto* panel = w.lesson_frame->coach_panel;
  EXPECT_EQ(text_of(panel->coach_sound_button), "Sound: Off");
  EXPECT_EQ(text_of(panel->coach_result_card_button), "Cards: On");
  EXPECT_EQ(text_of(panel->coach_feedback_button), "Feedback / Lesson Issues");
  EXPECT_EQ(text_of(w.lesson_frame->lesson_user_badge), "Current User: Guest");
  EXPECT_EQ(text_of(panel->coach_status_value), "Waiting to begin.");
  EXPECT_EQ(text_of(panel->coach_wpm_value), "--");
  EXPECT_EQ(text_of(w.lesson_frame->status_label), "Start typing...");
  EXPECT_EQ(w.lesson_frame->keyboard_frame->key("AC01")->main_label(), "A");
  EXPECT_EQ(w.lesson_frame->keyboard_frame->key("RALT")->main_label(), "Alt");  // US: no AltGr
  // Start-up prints both lines of the missing-icon message when it cannot load its icon, as
  // happens here.
  EXPECT_NE(f.console.text().find("Could not load KeyStave icon: "), std::string::npos);
  EXPECT_NE(f.console.text().find("Expected icon at: "), std::string::npos);
}

TEST(AppStartUp, SavedSettingsShowInTheGuidePanelFromTheStart) {
  AppFixture f;
  f.dir.write(SETTINGS_FILE,
              "{\"sound_enabled\": true, \"result_cards_enabled\": false, \"current_user\": "
              "\"Ann \\u00e9\", \"user_profiles\": [\"Ann \\u00e9\"], \"selected_window_size\": "
              "\"Large - 1400 x 850\"}");
  auto& w = f.start();
  const auto* panel = w.lesson_frame->coach_panel;
  EXPECT_EQ(text_of(panel->coach_sound_button), "Sound: On");
  EXPECT_EQ(text_of(panel->coach_result_card_button), "Cards: Off");
  EXPECT_EQ(w.lesson_frame->lesson_user_badge->text(), QString::fromUtf8("Current User: Ann é"));
  // The large window does not fit the test screen (1366 x 768): it opens as large as the
  // screen's available area holds, frame included, and the choice is kept for a larger one.
  QApplication::processEvents();
  const QRect available = w.screen()->availableGeometry();
  EXPECT_TRUE(available.contains(w.frameGeometry()))
      << w.frameGeometry().width() << "x" << w.frameGeometry().height();
  EXPECT_EQ(w.frameGeometry().height(), available.height());
  EXPECT_EQ(w.frameGeometry().width(), available.width());
  EXPECT_EQ(w.state().selected_window_size, "Large - 1400 x 850");
  EXPECT_EQ(load_debug_events(f.dir / DEBUG_LOG_FILE, testing::quiet_console()).back()["user"],
            "Ann \xc3\xa9");
}

TEST(AppStartUp, UnreadableSettingsAreKeptAsideAndTheAppStartsWithDefaults) {
  AppFixture f;
  // A JSON object cut off before its end, which cannot be parsed.
  f.dir.write(SETTINGS_FILE, "{\"sound_enabled\": true,");
  f.console.str("");
  auto& w = f.start();
  EXPECT_EQ(text_of(w.lesson_frame->coach_panel->coach_sound_button), "Sound: Off");
  // The settings file is replaced with the defaults, written with a 4-space indent exactly as on
  // an empty folder.
  EXPECT_EQ(f.dir.read(SETTINGS_FILE), dumps_indent(settings_to_json(Settings{}), 4));
  // Start-up prints that the unreadable file was renamed aside with an added suffix, so its
  // contents are not lost.
  EXPECT_NE(f.console.text().find("moved it to settings.json.unreadable-"), std::string::npos);
}

// A practice history that exists but cannot be read: the window starts on its start
// screen, says once why the history cannot be read, and leaves the file as it is.
TEST(AppStartUp, UnreadablePracticeHistoryIsToldOnceAndLeftAlone) {
  namespace fs = std::filesystem;
  // Each case turns typing_sessions.json into something the app cannot read, checks afterwards
  // that the thing is still there, and gives the reason text expected in both the message box and
  // the console.
  const struct {
    const char* kind;
    std::function<void(const fs::path&)> make;
    std::function<bool(const fs::path&)> kept;
    const char* reason;
  } cases[] = {
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       [](const fs::path& p) { return fs::is_fifo(p); }, "Not a regular file: '"},
      {"folder", [](const fs::path& p) { fs::create_directory(p); },
       [](const fs::path& p) { return fs::is_directory(p); }, "[Errno 21] Is a directory: '"},
      {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       [](const fs::path& p) { return fs::read_symlink(p) == "/dev/zero"; },
       "Not a regular file: '"},
      {"another owner's file",
       [](const fs::path& p) {
         // 18 bytes, the size the kept check tests for: 17 characters of JSON plus the newline.
         std::ofstream(p) << "{\"user\": \"Guest\"}\n";
         fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
         // As root, the file is also given to another owner and group, so its owner-only
         // permissions apply to root under the guard below.
         if (::geteuid() == 0) {
           ASSERT_EQ(::chown(p.c_str(), 4242, 4242), 0);
         }
       },
       [](const fs::path& p) { return fs::file_size(p) == 18; }, "[Errno 13] Permission denied: '"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    testing::WithoutFileOverride as_a_typist;  // root, too, meets the owner's permissions
    AppFixture f;
    f.dir.write(SETTINGS_FILE, "{\"beta_intro_seen\": true}");
    const fs::path file = f.dir / "typing_sessions.json";
    c.make(file);
    // Starts without opening the lesson screen, which the next check confirms.
    auto& w = f.start_at_first_screen();
    QApplication::processEvents();
    EXPECT_NE(w.shown_frame(), w.lesson_frame);
    // Exactly one box: the history problem is told once at start-up.
    ASSERT_EQ(w.boxes.size(), 1u);
    const std::string expected =
        "info Practice history not readable | KeyStave could not read "
        "your practice history (typing_sessions.json):\n" +
        std::string(c.reason) + file.string() + "'\n\n";
    // Only the start of the box is compared, up to the blank line after the file name.
    EXPECT_EQ(w.boxes[0].substr(0, expected.size()), expected) << w.boxes[0];
    EXPECT_NE(
        f.console.text().find("Could not read typing_sessions.json: " + std::string(c.reason)),
        std::string::npos);
    // Opening the screens that read the history again must not add a second box, as the count
    // after settle() shows.
    w.show_my_data_screen();
    w.show_progress_screen();
    testing::settle();
    EXPECT_EQ(w.boxes.size(), 1u);
    // The unreadable thing is left in place, unlike the unreadable settings file, which is moved
    // aside.
    EXPECT_TRUE(c.kept(file));
  }
}

TEST(CallbackError, AButtonCommandThatFailsIsLoggedAndTheWindowKeepsWorking) {
  AppFixture f;
  auto& w = f.start();
  // A folder in place of the settings file makes the sound button's save fail.
  std::filesystem::remove(f.dir / SETTINGS_FILE);
  std::filesystem::create_directory(f.dir / SETTINGS_FILE);
  // Cleared after start-up so the error banner found below comes from the click.
  f.console.str("");
  testing::click(w.lesson_frame->coach_panel->coach_sound_button);

  // The cause is a file that cannot be written: the box names it and says why, rather
  // than ask for test data that could not be written either.
  ASSERT_EQ(w.boxes.size(), 1u);
  // The save reports a folder as "Not a regular file", while reading the history reports a folder
  // as a directory error.
  EXPECT_EQ(w.boxes[0],
            "error KeyStave could not save | KeyStave could not write one of its files, so this "
            "change is not saved:\n" +
                std::string("Not a regular file: '") + (f.dir / SETTINGS_FILE).string() +
                "'\n\nCheck that the disk has free space and that you may write to the data "
                "folder, then try again.");
  const Json event = load_debug_events(f.dir / DEBUG_LOG_FILE, f.console).back();
  EXPECT_EQ(event["event_type"], "ui_callback_exception");
  const Json& details = event["details"];
  // Exactly three details: type, message and traceback.
  ASSERT_EQ(details.size(), 3u);
  EXPECT_EQ(details["exception_type"], "ks::FileError");
  EXPECT_NE(details["exception_message"].get<std::string>().find("settings.json"),
            std::string::npos);
  const std::string traceback = details["traceback"];
  // Caught in the button's own command, not on its way back through the signal.
  EXPECT_NE(traceback.find("in a command of QPushButton \"coach_sound_button\""), std::string::npos)
      << traceback;
  EXPECT_NE(traceback.find("ks::FileError: "), std::string::npos) << traceback;
  // The last-known-state snapshot is rewritten with the error as its reason.
  EXPECT_EQ(load_last_known_state(f.dir / LAST_STATE_FILE)["reason"], "ui_callback_exception");
  EXPECT_NE(f.console.text().find("KEYSTAVE INTERFACE ERROR"), std::string::npos);

  // The change stayed in memory and the next click works normally.
  EXPECT_TRUE(w.state().sound_enabled);
  // With the folder removed, the next save can create a regular file again.
  std::filesystem::remove(f.dir / SETTINGS_FILE);
  testing::click(w.lesson_frame->coach_panel->coach_sound_button);
  // Still one box: the second click raised no new error.
  EXPECT_EQ(w.boxes.size(), 1u);
  EXPECT_EQ(text_of(w.lesson_frame->coach_panel->coach_sound_button), "Sound: Off");
  EXPECT_EQ(text_of(w.lesson_frame->coach_panel->coach_status_value), "Sound is off.");
  // Read back from disk, so the off state was actually written.
  EXPECT_FALSE(load_settings_file(f.dir / SETTINGS_FILE, 0, f.console).settings.sound_enabled);
}

TEST(CloseHandler, RecordsTheCloseAndClosesTheWindow) {
  AppFixture f;
  auto& w = f.start();
  // close() returns true, so the close was accepted rather than refused.
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(
      load_debug_events(f.dir / DEBUG_LOG_FILE, testing::quiet_console()).back()["event_type"],
      "app_closed_normally");
  EXPECT_EQ(load_last_known_state(f.dir / LAST_STATE_FILE)["reason"], "app_closed_normally");
}

TEST(CloseHandler, UnwritableFolderPrintsTheMessagesAndStillCloses) {
  AppFixture f;
  f.console.str("");
  // Starts over a folder the test never creates, so every write fails; closing must still succeed
  // and print both failures.
  auto& w = f.start(f.dir / "gone");
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(w.isVisible());
  EXPECT_NE(f.console.text().find("Could not write debug event: "), std::string::npos);
  EXPECT_NE(f.console.text().find("Could not write last known state: "), std::string::npos);
}

TEST(LessonScreen, BackToStartEmptiesTheBoxAndTheLessonComesBackUnchanged) {
  AppFixture f;
  auto& w = f.start();
  const QString prompt = w.lesson_frame->prompt_box->toPlainText();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  double at = 1000.0;
  // Three keys pressed at 1001, 1002 and 1003 on the fixture clock, each held for 0.125 s.
  for (const char ch : {'T', 'y', 'p'})
    testing::strike(w.lesson_frame->input_box, f.clock, ch, at += 1, 0.125);
  ASSERT_EQ(w.app().capture().keystroke_log().size(), 3u);
  testing::click(w.lesson_frame->back_to_start_button);
  EXPECT_EQ(w.shown_frame(), w.start_frame);
  // Going back empties the box, but the prompt and the keystroke log survive, as checked after
  // returning.
  EXPECT_TRUE(w.lesson_frame->input_box->toPlainText().isEmpty());
  w.show_lesson_screen();
  EXPECT_EQ(w.shown_frame(), w.lesson_frame);
  EXPECT_EQ(w.lesson_frame->prompt_box->toPlainText(), prompt);
  EXPECT_EQ(w.app().capture().keystroke_log().size(), 3u);
}

TEST(LessonScreen, GuidePanelKeepsItsWidthWhateverItsTexts) {
  AppFixture f;
  auto& w = f.start();
  // 300 W characters with no blank to break on.
  const std::string long_text(300, 'W');
  for (auto line : {CoachLine::focus, CoachLine::status, CoachLine::wpm, CoachLine::pattern,
                    CoachLine::errors}) {
    w.lesson_frame->set_coach_line(line, long_text + " and some more words " + long_text);
  }
  // Neither the panel nor the window grows to fit the unbreakable runs: the panel stays 260 wide
  // and the window keeps the requested size.
  w.resize_window(1000, 600);
  QApplication::processEvents();
  EXPECT_EQ(w.lesson_frame->coach_panel->width(), 260);
  EXPECT_EQ(w.size(), QSize(1000, 600));
}

TEST(ProfileSwitchInWindow, SwitchingRelabelsLiveBadgesAndForgetsDestroyedOnes) {
  AppFixture f;
  auto& w = f.start();
  auto* kept = new QLabel("Current User: Guest", w.start_frame);
  auto* gone = new QLabel("Current User: Guest", w.start_frame);
  // The badge list is replaced by two labels, one of which is deleted before the switch, so the
  // update has to skip it and drop it from the list.
  w.current_user_badges = {kept, gone};
  delete gone;
  w.app().update_current_user("\xd0\x90\xd0\xbd\xd1\x8f / \"x\"");
  EXPECT_EQ(kept->text(), QString::fromUtf8("Current User: Аня / \"x\""));
  // Only the surviving label remains; the lesson screen's own badge is relabelled even though it
  // is not in this list.
  EXPECT_EQ(w.current_user_badges.size(), 1);
  EXPECT_EQ(w.lesson_frame->lesson_user_badge->text(),
            QString::fromUtf8("Current User: Аня / \"x\""));
  // The new name is also saved to the settings file.
  EXPECT_EQ(
      load_settings_file(f.dir / SETTINGS_FILE, 0, testing::quiet_console()).settings.current_user,
      "\xd0\x90\xd0\xbd\xd1\x8f / \"x\"");
}

TEST(ProfileSwitchInWindow, DeletingAskedThroughTheWindowsMessageBoxes) {
  AppFixture f;
  auto& w = f.start();
  // Creating Bo also makes it the current user, as the first check below relies on.
  w.app().create_profile_from_entry("Bo");
  // answer_yes is the answer the window gives to its yes/no question; with no, the profile is
  // kept.
  w.answer_yes = false;
  w.app().perform_delete_current_profile("Bo");
  EXPECT_EQ(w.state().current_user, "Bo");
  w.answer_yes = true;
  w.app().perform_delete_current_profile("Bo");
  EXPECT_EQ(w.state().current_user, "Guest");
  ASSERT_EQ(w.boxes.size(), 3u);
  // rfind at position 0 tests that the third box starts with the deletion notice.
  EXPECT_EQ(w.boxes[2].rfind("info Profile Deleted | The profile 'Bo' was deleted", 0), 0u);
}

}  // namespace
}  // namespace ks
