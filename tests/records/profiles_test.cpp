/*
 * Tests for profile bookkeeping on Settings and for per-profile counters kept in a JSON object
 * keyed by profile name. add_profile and remove_profile edit user_profiles, and removal also drops
 * the profile's baseline and stats records. count_sessions_for_profile reads a SessionStore line
 * by line. The record_* functions bump counters inside the stats object, repairing fields of the
 * wrong type and saturating at the 64-bit limits.
 */
#include "records/profiles.hpp"

#include <gtest/gtest.h>

#include "records/profile_counters.hpp"
#include "testing/console_capture.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

// Names compare case-sensitively: "Guest", which a fresh Settings already holds, is refused, while
// "guest" is appended after "Ann".
TEST(Profiles, AddKeepsOneEntryPerExactName) {
  Settings s;
  EXPECT_TRUE(add_profile(s, "Ann"));
  EXPECT_FALSE(add_profile(s, "Ann"));
  EXPECT_FALSE(add_profile(s, "Guest"));
  EXPECT_TRUE(add_profile(s, "guest"));
  EXPECT_EQ(s.user_profiles, (std::vector<std::string>{"Guest", "Ann", "guest"}));
}

// Only the first "Ann" leaves the list, yet the single JSON record keyed "Ann" goes from both
// objects; removing a name that is absent changes nothing.
TEST(Profiles, RemoveDropsFirstEntryAndBothRecords) {
  Settings s;
  s.user_profiles = {"Guest", "Ann", "Bob", "Ann"};
  s.profile_baselines = Json{{"Ann", {{"baseline_wpm", 30.0}}}, {"Bob", Json::object()}};
  s.profile_stats = Json{{"Bob", Json::object()}, {"Ann", {{"total_keys_pressed", 4}}}};
  remove_profile(s, "Ann");
  EXPECT_EQ(s.user_profiles, (std::vector<std::string>{"Guest", "Bob", "Ann"}));
  EXPECT_EQ(s.profile_baselines, (Json{{"Bob", Json::object()}}));
  EXPECT_EQ(s.profile_stats, (Json{{"Bob", Json::object()}}));
  remove_profile(s, "Nobody");
  EXPECT_EQ(s.user_profiles.size(), 3u);
}

// Blank lines, unparsable text, a non-object line and the torn final line are all skipped. Ann
// therefore counts 2, since lowercase "ann" is a different name, and Guest counts 1 from the
// record without a user field. A store whose file does not exist gives 0.
TEST(Profiles, CountsSessionsByNameWithGuestForRecordsWithoutUser) {
  testing::TempDir dir;
  const auto file = dir.write(SESSIONS_FILE_NAME,
                              "{\"user\": \"Ann\", \"wpm\": 1}\n"
                              "{\"wpm\": 2}\n"
                              "\n"
                              "garbage\n"
                              "[\"not a record\"]\n"
                              "{\"user\": \"ann\"}\n"
                              "{\"user\": \"Ann\"}\n"
                              "{\"user\": \"Guest\", \"wpm\"");
  SessionStore store(file), none(dir / "none.json");
  EXPECT_EQ(count_sessions_for_profile(store, "Ann", testing::quiet_console()), 2);
  EXPECT_EQ(count_sessions_for_profile(store, "Guest", testing::quiet_console()), 1);
  EXPECT_EQ(count_sessions_for_profile(store, "Bob", testing::quiet_console()), 0);
  EXPECT_EQ(count_sessions_for_profile(none, "Guest", testing::quiet_console()), 0);
}

// Each call creates the profile object and the counter on first use, and keys appear in the order
// they were first touched.
TEST(ProfileCounters, KeyPressesBackspacesCharactersAndFeedback) {
  Json stats = Json::object();
  record_key_press(stats, "Ann");
  record_key_press(stats, "Ann");
  record_backspace(stats, "Ann");
  record_completed_characters(stats, "Ann", 22);
  record_quick_feedback(stats, "Ann", "too_hard");
  record_quick_feedback(stats, "Ann", "too_hard");
  EXPECT_EQ(dumps(stats),
            "{\"Ann\": {\"total_keys_pressed\": 2, \"total_backspaces\": 1, "
            "\"completed_characters\": 22, \"quick_feedback\": {\"too_hard\": 2}}}");
}

// Repairs traced: Ann's record is a bare number, so it becomes a fresh object. Bob's string "7"
// restarts at 1, and his non-object quick_feedback becomes a new map. Cy's 2.5 stays a float and
// gains 1 to reach 3.5.
TEST(ProfileCounters, DamagedRecordsAreRepairedNotCrashedOn) {
  Json stats = Json{{"Ann", 5},
                    {"Bob", {{"total_keys_pressed", "7"}, {"quick_feedback", 1}}},
                    {"Cy", {{"total_keys_pressed", 2.5}}}};
  record_key_press(stats, "Ann");
  record_key_press(stats, "Bob");
  record_quick_feedback(stats, "Bob", "too_easy");
  record_key_press(stats, "Cy");
  EXPECT_EQ(stats["Ann"], (Json{{"total_keys_pressed", 1}}));
  EXPECT_EQ(stats["Bob"]["total_keys_pressed"], 1);
  EXPECT_EQ(stats["Bob"]["quick_feedback"], (Json{{"too_easy", 1}}));
  EXPECT_EQ(dumps(stats["Cy"]["total_keys_pressed"]), "3.5");
}

// Counters stop at the largest 64-bit value; a non-finite one (read from Infinity or
// 1e400) starts over like any other value that is not a number.
TEST(ProfileCounters, CountersSaturateAndNonFiniteOnesStartOver) {
  const std::pair<const char*, const char*> cases[] = {
      {"9223372036854775807", "9223372036854775807"},
      {"9223372036854775806", "9223372036854775807"},
      {"18446744073709551615", "9223372036854775807"},
      {"Infinity", "1"},
      {"NaN", "1"},
      {"1e400", "1"},
      {"-9223372036854775808", "-9223372036854775807"},
  };
  for (const auto& [stored, after] : cases) {
    // Going through loads lets the file hold values no counter call would produce, such as the
    // unsigned maximum, which clamps to the signed maximum; at the signed minimum, adding 1 simply
    // gives minimum plus one.
    Json stats = *loads(std::string("{\"Ann\": {\"total_keys_pressed\": ") + stored + "}}");
    record_key_press(stats, "Ann");
    EXPECT_EQ(dumps(stats["Ann"]["total_keys_pressed"]), after) << stored;
  }
}

// Only a missing "user" means Guest; `null` and `7` are no profile's records.
TEST(Profiles, RecordsWhoseUserIsNotATextBelongToNoProfile) {
  testing::TempDir dir;
  const auto file = dir.write(SESSIONS_FILE_NAME,
                              "{\"user\": null}\n{\"user\": 7}\n{\"user\": \"null\"}\n"
                              "{\"user\": [\"Guest\"]}\n{}\n");
  SessionStore store(file);
  // Only a text user matches. The string "null" counts once, while JSON null, the number 7 and the
  // array match neither their printed forms nor Guest. The empty object is the single Guest
  // record.
  EXPECT_EQ(count_sessions_for_profile(store, "null", testing::quiet_console()), 1);
  EXPECT_EQ(count_sessions_for_profile(store, "7", testing::quiet_console()), 0);
  EXPECT_EQ(count_sessions_for_profile(store, "Guest", testing::quiet_console()), 1);
  EXPECT_EQ(count_sessions_for_profile(store, "[\"Guest\"]", testing::quiet_console()), 0);
}

}  // namespace
}  // namespace ks
