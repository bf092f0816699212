// The beta self-test on real folders: every check's pass and warning, the report's
// exact lines, and the write test's file never left behind.
#include "records/beta_self_test.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <ctime>

#include "core/session_record.hpp"
#include "records/debug_log.hpp"
#include "support/files.hpp"
#include "testing/console_capture.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

namespace fs = std::filesystem;

// Each test gets fresh data and asset folders. The fields are read whenever a run is built, so a
// test changes them before calling checks() or report().
struct SelfTestFolder : ::testing::Test {
  testing::TempDir data;
  testing::TempDir assets;
  // A fixed clock makes the Generated line and the debug event timestamps the same on every run.
  FakeClock clock{1700000000.5};
  Json profile_stats = Json::object();
  std::string current_user = "Guest";
  std::string create_url = CREATE_SUBMISSION_UPLOAD_URL;
  std::string confirm_url = CONFIRM_SUBMISSION_URL;
  // Tests that delete a resource keep this path, so the expected warning detail can quote it.
  std::string icon = (assets / "KeyStaveIcon.ico").string();
  std::string wizard = (assets / "wizard_background.png").string();

  SelfTestFolder() {
    // Setting TZ to UTC and calling tzset makes local-time formatting independent of the machine's
    // zone, which keeps the expected Generated line stable.
    setenv("TZ", "UTC", 1);
    tzset();
    // Both resources exist by default, so their checks pass unless a test removes one.
    assets.write("KeyStaveIcon.ico", "icon");
    assets.write("wizard_background.png", "png");
  }

  std::vector<SelfTestCheck> checks() {
    // A fresh SessionStore and DebugLog on each call make every run read the folder as it is at
    // that moment. The log writes into the data folder, which is why a run leaves the debug log
    // file behind.
    SessionStore sessions(sessions_file_path(data.path()));
    DebugLog log(
        data / DEBUG_LOG_FILE, clock, [this] { return current_user; }, testing::quiet_console());
    return run_beta_self_test_checks(sources(sessions, log));
  }
  std::string report() {
    SessionStore sessions(sessions_file_path(data.path()));
    DebugLog log(
        data / DEBUG_LOG_FILE, clock, [this] { return current_user; }, testing::quiet_console());
    return build_beta_self_test_report(sources(sessions, log));
  }
  // The caller creates and owns the sessions store and the log for the whole run. This lets a test
  // pass a RecordingEventLog or a store for another folder.
  BetaSelfTestSources sources(SessionStore& sessions, EventLog& log) {
    return {.data_folder = data.path(),
            .current_user = current_user,
            .profile_stats = profile_stats,
            .icon_path = icon,
            .wizard_background_path = wizard,
            .sessions = sessions,
            .event_log = log,
            .clock = clock,
            .create_submission_url = create_url,
            .confirm_submission_url = confirm_url};
  }
  // The check at the given place of the report's order (1-based, as the report lists them).
  SelfTestCheck check(std::size_t number) { return checks().at(number - 1); }
  // symlink_status does not follow links, so a dangling link or a FIFO under the test file's name
  // also counts as present.
  bool test_file_left() const { return fs::exists(fs::symlink_status(data / SELF_TEST_FILE)); }
};

// The label is streamed with each expectation, so a failing status or detail names its check.
void expect_check(const SelfTestCheck& check, const std::string& status, const std::string& label,
                  const std::string& detail) {
  EXPECT_EQ(check.status, status) << label;
  EXPECT_EQ(check.label, label);
  EXPECT_EQ(check.detail, detail) << label;
}

TEST_F(SelfTestFolder, FreshFolderIsReadyAndTheReportListsEveryCheck) {
  // There are seventeen checks in this order. Number 6 is the write test, 7 to 11 are the data
  // files, and 14 to 16 are session load, submission history and local packages. On a fresh
  // folder, every data file is simply not found yet, and that passes.
  const std::string expected =
      "BETA SELF-TEST\n"
      "--------------\n"
      "App Version: 0.1.7-beta\n"
      "Current Profile: Guest\n"
      "Generated: 2023-11-14 22:13:20\n"
      "\n"
      "Overall Result: READY FOR LOCAL BETA TESTING\n"
      "\n"
      "CHECKS\n"
      "------\n"
      "[PASS] App version\n    0.1.7-beta\n"
      "[PASS] Current profile\n    Guest\n"
      "[PASS] Submission schema\n    Schema 1\n"
      "[PASS] Icon resource\n    " +
      icon +
      "\n"
      "[PASS] Wizard background resource\n    " +
      wizard +
      "\n"
      "[PASS] Local folder write tests\n    Able to create, read, and remove a small test file.\n"
      "[PASS] Settings file\n    Not found yet: settings.json\n"
      "[PASS] Last known state file\n    Not found yet: keystave_last_state.json\n"
      "[PASS] Typing sessions file\n    Not found yet: typing_sessions.json\n"
      "[PASS] Feedback log file\n    Not found yet: feedback_log.json\n"
      "[PASS] Debug log file\n    Not found yet: keystave_debug_log.jsonl\n"
      "[PASS] Create-submission URL\n    Present\n"
      "[PASS] Confirm-submission URL\n    Present\n"
      "[PASS] Session load\n    Loaded 0 total session(s); 0 for current profile.\n"
      "[PASS] Submission history\n    No successful online submission recorded for this profile.\n"
      "[PASS] Local submission packages\n    Found 0 local submission package(s).\n"
      "[PASS] Debug event write\n    Wrote beta_self_test_ran event.\n"
      "\n"
      "NOTES\n"
      "-----\n"
      "This screen does not submit anything online.\n"
      "It only checks local files, resources and basic beta-readiness signals.";
  EXPECT_EQ(report(), expected);
  EXPECT_FALSE(test_file_left());
  // Its one lasting effect: the debug event, once per run.
  report();
  const auto events = load_debug_events(data / DEBUG_LOG_FILE, testing::quiet_console());
  // Two runs give two events, so each run writes exactly one. The listing then shows that nothing
  // else remains, not even the write test's file.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1]["event_type"], "beta_self_test_ran");
  EXPECT_EQ(events[1]["details"],
            Json::parse(R"({"app_version": "0.1.7-beta", "current_user": "Guest"})"));
  EXPECT_EQ(std::vector<std::string>{DEBUG_LOG_FILE}, testing::list_folder(data.path()));
}

TEST_F(SelfTestFolder, MissingWizardPictureIsOneWarning) {
  fs::remove(wizard);
  const std::string text = report();
  EXPECT_NE(text.find("[WARN] Wizard background resource\n    Missing at " + wizard + "\n"),
            std::string::npos);
  // The Overall Result line counts the warnings, and one missing resource gives 1.
  EXPECT_NE(text.find("\nOverall Result: REVIEW 1 WARNING(S)\n"), std::string::npos);
}

TEST_F(SelfTestFolder, MissingIconEmptyProfileAndPlainHttpUrls) {
  fs::remove(icon);
  // An empty profile name warns with an empty detail.
  current_user = "";
  // A plain http URL and an empty URL fail their checks with the same detail.
  create_url = "http://collect.example.org/functions/v1/create-submission-upload";
  confirm_url = "";
  const auto all = checks();
  // all is zero-based here, so all[1] is check number 2.
  expect_check(all[1], "WARN", "Current profile", "");
  expect_check(all[3], "WARN", "Icon resource", "Missing at " + icon);
  expect_check(all[11], "WARN", "Create-submission URL", "Missing or not HTTPS");
  expect_check(all[12], "WARN", "Confirm-submission URL", "Missing or not HTTPS");
  // An empty detail adds no second line.
  EXPECT_NE(format_beta_self_test_report(all, "", clock.now())
                .find("\n[WARN] Current profile\n[PASS] Submission schema\n"),
            std::string::npos);
}

// Each data file in a readable and a damaged state, checked by its own entry.
TEST_F(SelfTestFolder, DataFilesReadableAndDamaged) {
  // These ten valid lines are the base for both sessions cases. With the torn line added, blank
  // and whitespace-only lines are not counted and only the torn line fails: 1 of 11. With a spaced
  // bare number ending in CRLF and a JSON string added, both count as records: 12.
  std::string good_sessions;
  for (int i = 0; i < 10; ++i)
    good_sessions += "{\"user\": \"Guest\", \"wpm\": " + std::to_string(i) + "}\n";
  struct Case {
    std::string file;
    std::string content;
    std::size_t number;
    std::string status;
    std::string label;
    std::string detail;  // the whole detail, or its beginning when it ends in "..."
  };
  const std::vector<Case> cases = {
      {"settings.json", "{\n    \"current_user\": \"Guest\",\n    \"sound_enabled\": tr", 7, "WARN",
       "Settings file",
       "JSON read problem in settings.json: Expecting value: line 3 column 22 (char 52)"},
      // A byte-order mark is refused for what it is, not for some other reason.
      {"settings.json", "\xEF\xBB\xBF{\"current_user\": \"Guest\"}", 7, "WARN", "Settings file",
       "JSON read problem in settings.json: Unexpected UTF-8 BOM (decode using utf-8-sig): line 1 "
       "column 1 (char 0)"},
      {"settings.json", "{\"a\": NaN, \"b\": [1, 2.5]}", 7, "PASS", "Settings file",
       "Readable JSON: settings.json"},
      {"keystave_last_state.json", "{\"r\xff\": 1}", 8, "WARN", "Last known state file",
       "Could not read keystave_last_state.json: not valid UTF-8 (byte 0xff at offset 3)"},
      {"keystave_last_state.json", "[]", 8, "PASS", "Last known state file",
       "Readable JSON: keystave_last_state.json"},
      {"typing_sessions.json", good_sessions + "\n   \n{\"user\": \"Gu\n", 9, "WARN",
       "Typing sessions file", "1 unreadable line(s) out of 11 in typing_sessions.json"},
      {"typing_sessions.json", good_sessions + "  7\r\n\"text\"\n", 9, "PASS",
       "Typing sessions file", "12 readable record(s) in typing_sessions.json"},
      {"feedback_log.json", "{\"a\": 1}\n{\"b\": \"\xc3\x28\"}\n", 10, "WARN", "Feedback log file",
       "Could not inspect feedback_log.json: line 2 is not valid UTF-8 (byte 0xc3 at offset 7)"},
      {"keystave_debug_log.jsonl", "{}\n[1, 2]\n{\"x\": \"\\ud800\"}\nnot json\nNaN", 11, "WARN",
       "Debug log file", "1 unreadable line(s) out of 5 in keystave_debug_log.jsonl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label + ": " + c.content);
    data.write(c.file, c.content);
    // check(number) runs every check again, so each case sees only the file it just wrote.
    const SelfTestCheck got = check(c.number);
    EXPECT_EQ(got.status, c.status);
    EXPECT_EQ(got.label, c.label);
    if (c.detail.ends_with("...")) {
      EXPECT_TRUE(got.detail.starts_with(c.detail.substr(0, c.detail.size() - 3))) << got.detail;
      EXPECT_GT(got.detail.size(), c.detail.size());
    } else {
      EXPECT_EQ(got.detail, c.detail);
    }
    // Removing the file restores the not-found state, so the next case for the same file starts
    // clean.
    fs::remove(data / c.file);
  }
}

TEST_F(SelfTestFolder, UnreadableFilesWarnWithTheReason) {
  // A folder under a data file's name cannot be read as a file, whatever the user's permissions.
  fs::create_directory(data / "settings.json");
  fs::create_directory(data / "typing_sessions.json");
  const auto all = checks();
  EXPECT_EQ(all[6].status, "WARN");
  EXPECT_TRUE(all[6].detail.starts_with("Could not read settings.json: ")) << all[6].detail;
  EXPECT_EQ(all[8].status, "WARN");
  EXPECT_TRUE(all[8].detail.starts_with("Could not inspect typing_sessions.json: "))
      << all[8].detail;
  // A session file that cannot be read is no "0 sessions loaded".
  EXPECT_EQ(all[13].status, "WARN");
  EXPECT_EQ(all[13].label, "Session loader");
  EXPECT_TRUE(all[13].detail.starts_with("Could not load sessions: ")) << all[13].detail;
}

TEST_F(SelfTestFolder, SessionsHistoryAndPackagesAreCounted) {
  // There are five lines: one unreadable, one without a user, and three with users. The loaded
  // total is 4, and two of those belong to the current profile.
  data.write(
      "typing_sessions.json",
      "{\"user\": \"Ana\"}\n{\"wpm\": 3}\nbroken\n{\"user\": \"Ana\"}\n{\"user\": \"Bo\"}\n");
  current_user = "Ana";
  // profile_stats maps each profile to its stats object. The history check reports
  // last_successful_submission_id when present.
  profile_stats = {{"Ana", {{"last_successful_submission_id", "3f2a-id"}}}, {"Bo", Json::object()}};
  // Only .json files that begin with the package prefix count. The dated one and the broken one
  // make 2; the .txt file and the name with an extra leading part do not count.
  data.write("keystave_submission_Ana_2026-01-01_10-00-00.json", "{}");
  data.write("keystave_submission_Ana_broken.json", "{not json");  // unreadable still counts
  data.write("keystave_submission_notes.txt", "");
  data.write("my_keystave_submission_x.json", "{}");
  auto all = checks();
  expect_check(all[13], "PASS", "Session load",
               "Loaded 4 total session(s); 2 for current profile.");
  expect_check(all[14], "PASS", "Submission history", "Last successful submission ID: 3f2a-id");
  expect_check(all[15], "PASS", "Local submission packages",
               "Found 2 local submission package(s).");

  // Switching profiles only needs a new run. A profile whose stats lack the id gets the
  // no-submission pass.
  current_user = "Bo";
  expect_check(check(15), "PASS", "Submission history",
               "No successful online submission recorded for this profile.");
  // Stats that are not an object make the history check warn.
  profile_stats["Bo"] = "damaged";
  const SelfTestCheck damaged = check(15);
  EXPECT_EQ(damaged.status, "WARN");
  EXPECT_TRUE(damaged.detail.starts_with("Could not inspect submission history: "))
      << damaged.detail;
}

TEST_F(SelfTestFolder, WriteTestRemovesItsLeftoverFromAnEarlierRun) {
  // A file already under the test name is overwritten and removed, and the check still passes.
  data.write(SELF_TEST_FILE, "left by a run that was killed");
  expect_check(check(6), "PASS", "Local folder write tests",
               "Able to create, read, and remove a small test file.");
  EXPECT_FALSE(test_file_left());
}

TEST_F(SelfTestFolder, WriteTestThatCannotCreateTouchesNothingThere) {
  // Whatever holds the name and is not a file the test can own stays as it was.
  fs::create_directory(data / SELF_TEST_FILE);
  // On a warning, the label reads "Local folder write test". The detail carries the errno number,
  // its text and the bare file name.
  expect_check(check(6), "WARN", "Local folder write test",
               "Could not write local test file: [Errno 21] Is a directory: "
               "'keystave_self_test.tmp'");
  // The directory must still be there after the check.
  EXPECT_TRUE(fs::is_directory(data / SELF_TEST_FILE));
  fs::remove(data / SELF_TEST_FILE);

  const fs::path target = data / "elsewhere.txt";
  data.write("elsewhere.txt", "keep me");
  // The link points at a real file. The check must warn without writing through the link, so the
  // target keeps its text and the link stays.
  fs::create_symlink(target, data / SELF_TEST_FILE);
  const SelfTestCheck linked = check(6);
  EXPECT_EQ(linked.status, "WARN");
  EXPECT_EQ(linked.label, "Local folder write test");
  EXPECT_EQ(data.read("elsewhere.txt"), "keep me");
  EXPECT_TRUE(fs::is_symlink(data / SELF_TEST_FILE));
  fs::remove(data / SELF_TEST_FILE);

  // A FIFO is refused at once instead of waiting for a reader that never comes.
  ASSERT_EQ(::mkfifo((data / SELF_TEST_FILE).c_str(), 0600), 0);
  // The failure comes back as errno 6 text at once, and the FIFO stays in place.
  expect_check(check(6), "WARN", "Local folder write test",
               "Could not write local test file: [Errno 6] No such device or address: "
               "'keystave_self_test.tmp'");
  EXPECT_TRUE(fs::is_fifo(data / SELF_TEST_FILE));
}

TEST_F(SelfTestFolder, WriteTestInAFolderThatIsGone) {
  const fs::path gone = data / "gone";
  fs::create_directory(gone);
  SessionStore sessions(sessions_file_path(gone));
  RecordingEventLog log;
  // The sources come from the fixture, and then only the folder is swapped. The sessions store was
  // built on that folder while it still existed.
  BetaSelfTestSources in = sources(sessions, log);
  in.data_folder = gone;
  // Removing the folder after the sources are built makes the run see a path that no longer
  // exists.
  fs::remove(gone);
  const auto all = run_beta_self_test_checks(in);
  expect_check(all[5], "WARN", "Local folder write test",
               "Could not write local test file: [Errno 2] No such file or directory: "
               "'keystave_self_test.tmp'");
  EXPECT_EQ(all[15].status, "WARN");
  EXPECT_TRUE(all[15].detail.starts_with("Could not list local files: ")) << all[15].detail;
  // Only the debug event write reaches the log, so there is one event.
  EXPECT_EQ(log.events.size(), 1u);
  // The run must not create the missing folder again.
  EXPECT_FALSE(fs::exists(gone));
}

// A write that fails once the file exists (here: the file-size limit, which holds for
// root too, like a full disk): the check says why and the file is gone.
TEST_F(SelfTestFolder, WriteTestThatFailsMidWayLeavesNoFileBehind) {
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit tiny = before;
  // A four-byte limit lets the test file be created, but a later write fails with errno 27.
  tiny.rlim_cur = 4;
  // Ignoring SIGXFSZ makes an oversized write return an error instead of the signal ending the
  // process.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  SessionStore sessions(sessions_file_path(data.path()));
  RecordingEventLog log;
  const auto all = run_beta_self_test_checks(sources(sessions, log));
  // The limit and the handler are restored before any expectation runs, so nothing written
  // afterwards is held to the tiny limit.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, old_handler);
  expect_check(all[5], "WARN", "Local folder write test",
               "Could not write local test file: [Errno 27] File too large: "
               "'keystave_self_test.tmp'");
  EXPECT_FALSE(test_file_left());
  // The report shows exactly one warning, so every other check, the debug event write included,
  // still passes under the limit.
  EXPECT_NE(format_beta_self_test_report(all, "Guest", 0).find("REVIEW 1 WARNING(S)"),
            std::string::npos);
}

}  // namespace
}  // namespace ks
