// The submission package: refusals, what it gathers, and the streamed file being
// exactly the pretty form of the package object.
#include "records/submission_package.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "records/debug_log.hpp"
#include "records/last_known_state.hpp"
#include "records/submission_review.hpp"
#include "support/files.hpp"
#include "support/json_lines.hpp"
#include "testing/console_capture.hpp"
#include "testing/scripted_random.hpp"
#include "testing/session_records.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

// Each test gets a fresh temporary folder, a fixed clock and scripted randomness, so packages, ids
// and file names come out the same on every run; `stats` and `baselines` stay empty objects and
// are only passed through.
struct PackageFixture : ::testing::Test {
  testing::TempDir dir;
  // The quarter second in this time lets FileIsThePrettyFormOfWhatItHolds check that
  // `submission_created_at` is stored exactly, not rounded to whole seconds.
  FakeClock clock{1'767'225'600.25};
  ScriptedRandom random;
  Json stats = Json::object();
  Json baselines = Json::object();

  // Builds the sources for `user` from the fixture folder and clock, with a null pointer in the
  // fifth slot; each call draws a new uuid from `random`.
  SubmissionSources sources(const std::string& user) {
    return {dir.path(), user, stats, baselines, nullptr, clock.now(), random.uuid4()};
  }
  // `count` records of `user`, each lasting `seconds`.
  void add_sessions(const std::string& user, int count, double seconds) {
    // The seed is the record count plus the name's byte length, so each call is repeatable: "Ann
    // B/\xc3\xa9" is 8 bytes, so three records use seed 11, and two Guest records use seed 7.
    SeededRandom r(static_cast<std::uint64_t>(count) + user.size());
    std::string text;
    for (int i = 0; i < count; ++i) {
      // Timestamps step by one second from 1.7e9, so the records of one call are in time order.
      auto parts = testing::realistic_session_record(r, user, 1.7e9 + i);
      parts.set("session_duration", seconds);
      text += parts.line() + "\n";
    }
    // The block is handed to append_line without its last newline, as newline-joined lines.
    append_line(dir / "typing_sessions.json", text.substr(0, text.size() - 1));
  }
  // Dereferences the read result without a check, so the package file must exist.
  Json read_package(const SubmissionPackage& p) { return Json::parse(*read_file(p.path)); }
};

// Mixes two profiles' sessions, an unparsable line, feedback with and without a user and a state
// saved for another profile, then checks what Ann's package keeps of each.
TEST_F(PackageFixture, FileIsThePrettyFormOfWhatItHolds) {
  add_sessions("Ann B/\xc3\xa9", 3, 30.0);
  add_sessions("Guest", 2, 30.0);
  append_line(dir / "typing_sessions.json", "not json");
  append_line(dir / "feedback_log.json",
              dumps(Json{{"user", "Ann B/\xc3\xa9"}, {"feedback_type", "too_hard"}}));
  // This feedback line has no user, and Ann's package leaves it out.
  append_line(dir / "feedback_log.json", dumps(Json{{"feedback_type", "guest note"}}));
  // The state is saved for Guest, yet it still lands in Ann's package.
  write_last_known_state(dir / LAST_STATE_FILE, Json{{"reason", "app_started"}, {"user", "Guest"}},
                         testing::quiet_console());
  SubmissionAnswers answers;
  answers.questionnaire = Json{{"device_type", "Laptop"}, {"setup_notes", "\xe2\x9c\x93"}};
  answers.reward_name = "Ann";
  // `wants_gift_card` stays false, so the package keeps the reward name but stores an empty email.
  answers.reward_email = "ann@example.org";

  const PackageOutcome out = create_local_submission_package(sources("Ann B/\xc3\xa9"), answers);
  ASSERT_TRUE(out.package);
  EXPECT_EQ(out.status, "Local submission package created: " + out.package->file_name);
  const std::string bytes = *read_file(out.package->path);
  const Json package = Json::parse(bytes);
  // Comparing bytes, not parsed values, shows the file is exactly the two-space pretty form of its
  // own content, with nothing added or reordered.
  EXPECT_EQ(bytes, dumps_indent(package, 2));

  std::vector<std::string> keys;
  for (const auto& [key, value] : package.items()) keys.push_back(key);
  // Reading the keys back in order works only because `items()` here keeps the order the keys were
  // written in.
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "submission_id", "schema_version", "app_version", "submission_created_at",
                      "submission_created_readable", "submission_status",
                      "online_submission_enabled", "current_user", "profile_summary",
                      "performance_summary", "questionnaire", "reward_info", "feedback_events",
                      "typing_sessions", "debug_events", "last_known_state"}));
  EXPECT_EQ(package["submission_id"], out.package->submission_id);
  EXPECT_EQ(package["submission_created_at"], 1'767'225'600.25);
  EXPECT_EQ(package["current_user"], "Ann B/\xc3\xa9");
  EXPECT_EQ(package["questionnaire"], answers.questionnaire);
  // Only Ann's three sessions count; Guest's two and the "not json" line do not.
  EXPECT_EQ(package["performance_summary"]["session_count"], 3);
  ASSERT_EQ(package["typing_sessions"].size(), 3u);
  for (const Json& s : package["typing_sessions"]) {
    // Every packed session loses `digraphs` but keeps its raw `keystrokes` and `pattern_history`.
    EXPECT_FALSE(s.contains("digraphs"));
    EXPECT_TRUE(s.contains("keystrokes") && s.contains("pattern_history"));
  }
  EXPECT_EQ(package["feedback_events"],
            Json::array({Json{{"user", "Ann B/\xc3\xa9"}, {"feedback_type", "too_hard"}}}));
  EXPECT_EQ(package["last_known_state"]["user"], "Guest");  // not filtered by profile
  // Three sessions of 30 s make 1.5 minutes, under the 10-minute threshold, so
  // `eligible_at_submission` is false.
  EXPECT_EQ(package["reward_info"], (Json{{"wants_gift_card", false},
                                          {"eligible_at_submission", false},
                                          {"gift_card_threshold_minutes", 10},
                                          {"gift_card_request_deadline", "2026-08-31"},
                                          {"reward_name", "Ann"},
                                          {"reward_email", ""}}));
}

// Lines the program wrote are re-indented as bytes, others are parsed and printed:
// either way each record of the profile is packed as parsing it would give it.
TEST_F(PackageFixture, SessionLinesInEveryFormPackAsTheirParsedRecords) {
  SeededRandom r(3);
  const std::string user = "Zo\xc3\xab";
  auto parts = testing::realistic_session_record(r, user, 1.7e9);
  const std::string canonical = parts.line();
  const Json record = *loads(canonical);
  std::string quoted = canonical;  // another writer's spelling of the same record
  const std::string escaped = "\"Zo\\u00eb\"";
  quoted.replace(quoted.find(escaped), escaped.size(), "\"" + user + "\"");
  // The lines cover compact and padded spacing, raw and escaped letters, duplicate `user` keys, a
  // non-string or missing user, a non-object, junk and an empty line. The expected lists come from
  // `load_json_lines` and `record_user`, so the package must agree with them, whichever duplicate
  // key they pick.
  const std::vector<std::string> lines = {
      canonical,
      record.dump(),  // no spaces after separators
      quoted,
      "  " + canonical + "\t",
      R"({"user": "Bo", "session_duration": 1.50, "user": ")" + user + R"("})",
      R"({"user": ")" + user + R"(", "session_duration": 2.0, "user": "Bo"})",
      R"({"user": ")" + user + R"(", "digraphs": [], "n": 1e-05})",
      R"({"user": "Zo\u00EB", "n": 1})",
      R"({"user": 7, "n": 2})",
      R"({"n": 3})",
      "[1, 2]",
      "not json",
      "",
  };
  std::string file;
  for (const std::string& line : lines) file += line + "\n";
  dir.write("typing_sessions.json", file);

  // Each of the three profiles matches a different subset of the lines.
  for (const std::string& profile : {user, std::string("Guest"), std::string("Bo")}) {
    Json expected = Json::array();
    // The loop variable `r` hides the SeededRandom above; expected is each matching parsed record,
    // without `digraphs`, in file order.
    for (Json& r : load_json_lines(dir / "typing_sessions.json"))
      if (record_user(r) == profile) {
        r.erase("digraphs");
        expected.push_back(std::move(r));
      }
    const auto out = create_local_submission_package(sources(profile), {});
    ASSERT_TRUE(out.package) << out.status;
    const std::string bytes = *read_file(out.package->path);
    const Json package = *loads(bytes);
    EXPECT_EQ(bytes, dumps_indent(package, 2)) << profile;
    EXPECT_EQ(package["typing_sessions"], expected) << profile;
    // Equal Json values can still print differently, for example 1.50 against 1.5 or an integer
    // against a float, so the dumped text is compared as well.
    EXPECT_EQ(dumps(package["typing_sessions"]), dumps(expected)) << profile;
    // The package is removed so each profile's pass leaves only its own package in the folder.
    std::filesystem::remove(out.package->path);
  }
}

// With no source files at all, each list is empty and the missing state file gives an empty
// object.
TEST_F(PackageFixture, EmptyProfilePacksEmptyListsAndAnEmptyState) {
  const PackageOutcome out = create_local_submission_package(sources("Guest"), {});
  ASSERT_TRUE(out.package);
  const std::string bytes = *read_file(out.package->path);
  const Json package = Json::parse(bytes);
  EXPECT_EQ(bytes, dumps_indent(package, 2));
  EXPECT_EQ(package["typing_sessions"], Json::array());
  EXPECT_EQ(package["debug_events"], Json::array());
  EXPECT_EQ(package["last_known_state"], Json::object());
}

// Ann's and Bo's events alternate, 450 each. Keeping the last 300 of Ann's means 450 - 300 = 150
// are dropped, so the kept run is e150 to e449. The trailing "[1, 2]" line is not an object and
// neither counts nor stops the package.
TEST_F(PackageFixture, KeepsTheLastDebugEventsOfTheProfileInFileOrder) {
  std::string log;
  for (int i = 0; i < 450; ++i) {
    log += dumps(build_debug_event(i, "Ann", "e" + std::to_string(i), Json::object())) + "\n";
    log += dumps(build_debug_event(i, "Bo", "other", Json::object())) + "\n";
  }
  dir.write(DEBUG_LOG_FILE, log + "[1, 2]\n");
  const auto out = create_local_submission_package(sources("Ann"), {});
  ASSERT_TRUE(out.package);
  const Json events = read_package(*out.package)["debug_events"];
  ASSERT_EQ(events.size(), 300u);
  EXPECT_EQ(events.front()["event_type"], "e150");
  EXPECT_EQ(events.back()["event_type"], "e449");
}

// The stamp comes from the same formatter and time, so only the name part is under test.
TEST_F(PackageFixture, FileNameKeepsLettersAndDigitsOfAnyAlphabet) {
  const std::string stamp = format_local_time(1'767'225'600.0, "%Y%m%d_%H%M%S");
  // Space, slash, dot and hyphen each become one underscore, while two-byte characters are kept.
  // The final four-byte character turns into a single underscore, so replacement works per
  // character, not per byte.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Guest", "Guest"},
      {"Ann B/2", "Ann_B_2"},
      {"Zo\xc3\xab \xd0\x98\xd1\x8f", "Zo\xc3\xab_\xd0\x98\xd1\x8f"},
      {"a.b-c\xf0\x9f\x98\x80", "a_b_c_"},
  };
  for (const auto& [name, safe] : cases)
    EXPECT_EQ(submission_file_name(name, 1'767'225'600.0),
              "keystave_submission_" + safe + "_" + stamp + ".json");
}

// A name too long for a file name is cut by whole characters; the package itself keeps
// the whole name, and the package is written.
TEST_F(PackageFixture, LongProfileNamesStillGiveAPackage) {
  std::string cyrillic;
  // 120 two-byte characters make 240 bytes.
  for (int i = 0; i < 120; ++i) cyrillic += "\xd0\x96";  // 240 bytes
  // The file name's time comes from the clock in the sources.
  const std::string stamp = "_" + format_local_time(clock.now(), "%Y%m%d_%H%M%S") + ".json";
  const struct {
    std::string name;
    std::string kept;  // the name part of the file name
  } cases[] = {
      {std::string(300, 'a'), std::string(193, 'a')},
      {cyrillic, cyrillic.substr(0, 192)},  // 193 bytes would split a letter
      {std::string(193, 'b'), std::string(193, 'b')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.size());
    const auto out = create_local_submission_package(sources(c.name), {});
    ASSERT_TRUE(out.package) << out.status;
    EXPECT_EQ(out.package->file_name, "keystave_submission_" + c.kept + stamp);
    // Only the file name is shortened; `current_user` holds the full name.
    EXPECT_EQ(read_package(*out.package)["current_user"], c.name);
    std::filesystem::remove(out.package->path);
  }
}

// A session line holding NaN is copied into the package as it reads, and the package
// then reads back for the review like any other.
TEST_F(PackageFixture, APackageHoldingNaNReviewsLikeAnyOther) {
  // NaN is not standard JSON, but this line is packed as it reads and the review loader parses it
  // back.
  append_line(dir / "typing_sessions.json",
              R"({"user": "Ann", "target_text": "ab", "session_duration": NaN, "keystrokes": []})");
  const auto out = create_local_submission_package(sources("Ann"), {});
  ASSERT_TRUE(out.package) << out.status;
  const auto items = load_local_submission_packages(dir.path(), testing::quiet_console());
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].error, std::nullopt);
  ASSERT_TRUE(items[0].data);
  EXPECT_TRUE(std::isnan((*items[0].data)["typing_sessions"][0]["session_duration"].get<double>()));
  const std::string review = format_local_submission_package_review(items);
  // The single record's `target_text` "ab" is not empty, so it counts as one lesson-text record.
  EXPECT_NE(review.find("- Lesson session records: 1\n- Lesson-text records: 1\n"),
            std::string::npos)
      << review;
}

// Refusal messages depend on the testing time and the email. The accepted ".@" holds both an at
// sign and a dot; each refused email is empty or lacks one of them.
TEST_F(PackageFixture, GiftCardRequestsAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    double minutes;
    std::string email;
    std::string status;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {9.5, "a@b.c", "Gift card eligibility unlocks after 10 minutes of completed testing."},
      {10.0, "", "Please enter an email address for the gift card to be sent to."},
      {10.0, "ann@example",
       "Whoops! Please enter a valid email address for the gift card to be sent to."},
      {10.0, "ann.example.org",
       "Whoops! Please enter a valid email address for the gift card to be sent to."},
      {10.0, ".@", ""},
  };
  for (const auto& c : cases) {
    // Every case gets its own folder, so a package written by an accepted case cannot affect a
    // later case's "nothing written" check.
    testing::TempDir folder;
    std::string text;
    SeededRandom r(1);
    auto parts = testing::realistic_session_record(r, "Ann", 1.7e9);
    // The duration is minutes times 60, so 9.5 gives 570 s, under the 10-minute threshold, and
    // exactly 10.0 passes it.
    parts.set("session_duration", c.minutes * 60.0);
    folder.write("typing_sessions.json", parts.line() + "\n");
    SubmissionAnswers answers;
    answers.wants_gift_card = true;
    answers.reward_email = c.email;
    const auto out = create_local_submission_package(
        {folder.path(), "Ann", stats, baselines, nullptr, clock.now(), random.uuid4()}, answers);
    if (c.status.empty()) {
      ASSERT_TRUE(out.package) << c.email;
      const Json reward = Json::parse(*read_file(out.package->path))["reward_info"];
      EXPECT_EQ(reward["reward_email"], c.email);
      EXPECT_EQ(reward["eligible_at_submission"], true);
    } else {
      EXPECT_EQ(out.status, c.status) << c.email;
      EXPECT_FALSE(out.package);
      // A refused request leaves no package that the review could find.
      EXPECT_TRUE(load_local_submission_packages(folder.path(), testing::quiet_console()).empty());
    }
  }
}

TEST_F(PackageFixture, UnreadableSessionFileFailsInsteadOfPackingNothing) {
  // A folder with the session file's name makes reading it fail.
  std::filesystem::create_directory(dir / "typing_sessions.json");
  testing::ConsoleCapture console;
  SubmissionSources from = sources("Guest");
  from.console = &console;
  const auto out = create_local_submission_package(from, {});
  // The status gives only a generic failure; the detail goes to the console passed in
  // `from.console`.
  EXPECT_EQ(out.status, "Failed to create submission package.");
  EXPECT_NE(console.text().find("Failed to create submission package: "), std::string::npos)
      << console.text();
  EXPECT_FALSE(out.package);
  EXPECT_TRUE(load_local_submission_packages(dir.path(), testing::quiet_console()).empty());
  // Every entry left in the folder must be the blocking folder itself, so a failed run leaves no
  // partial package behind.
  for (const auto& name : testing::list_folder(dir.path())) EXPECT_EQ(name, "typing_sessions.json");
}

}  // namespace
}  // namespace ks
