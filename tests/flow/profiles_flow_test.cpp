/*
 * Drives the controller's profile operations through the fixture's recording window and view. It
 * then reads the saved settings file back to check that each switch, creation, deletion and
 * counter update was saved.
 */
#include <gtest/gtest.h>

#include "controller_fixture.hpp"
#include "records/profiles.hpp"
#include "records/settings.hpp"
#include "testing/state_seam.hpp"

namespace ks {
namespace {

using testing::ControllerFixture;

// Parses the settings file in the fixture's folder; the dereference expects the file to parse.
Json saved_settings(const ControllerFixture& f) { return *loads(f.dir.read(SETTINGS_FILE)); }

TEST(ProfileOps, SwitchRelabelsEveryBadgeAndSaves) {
  ControllerFixture f;
  auto& app = f.start();
  app.update_current_user("Ann");
  EXPECT_EQ(f.window.calls, std::vector<std::string>{"badges Current User: Ann"});
  EXPECT_EQ(f.view.user_badge, "Current User: Ann");
  EXPECT_EQ(saved_settings(f)["current_user"], "Ann");
}

TEST(ProfileOps, CreateFromEntry) {
  ControllerFixture f;
  auto& app = f.start();
  int summaries = 0;
  app.print_current_profile_summary = [&] { ++summaries; };
  // A name that is blank after trimming is refused with a prompt and prints no summary.
  EXPECT_EQ(app.create_profile_from_entry("   "), "Please enter a profile name.");
  EXPECT_EQ(summaries, 0);
  // Surrounding spaces and tabs are trimmed before the name is stored. The later calls name
  // profiles that already exist, so they only select, and each of the three successes prints the
  // summary.
  EXPECT_EQ(app.create_profile_from_entry("  Ann Lee \t"), "Ann Lee profile created and selected.");
  EXPECT_EQ(app.create_profile_from_entry("Guest"), "Guest profile selected.");
  EXPECT_EQ(app.create_profile_from_entry("Ann Lee"), "Ann Lee profile selected.");
  EXPECT_EQ(summaries, 3);
  // Guest is in the list from the start, and the new profile is appended after it.
  EXPECT_EQ(saved_settings(f)["user_profiles"], Json::array({"Guest", "Ann Lee"}));
  EXPECT_EQ(saved_settings(f)["current_user"], "Ann Lee");
}

TEST(ProfileOps, SelectSwitchesPrintsAndRebuildsTheChoiceScreen) {
  ControllerFixture f;
  auto& app = f.start();
  std::vector<std::string> order;
  app.print_current_profile_summary = [&] { order.push_back("summary"); };
  app.select_profile("Bob");
  EXPECT_EQ(app.state().current_user, "Bob");
  EXPECT_EQ(f.window.calls.back(), "profile screen");
  EXPECT_EQ(order, std::vector<std::string>{"summary"});
}

// Both the asking step and the performing step refuse Guest, each with its own message text.
TEST(ProfileOps, GuestCannotBeDeleted) {
  ControllerFixture f;
  auto& app = f.start();
  app.delete_current_profile();
  app.perform_delete_current_profile("Guest");
  EXPECT_EQ(f.window.calls,
            (std::vector<std::string>{
                "info Cannot Delete Guest | The Guest profile cannot be deleted.",
                "info Cannot Delete Guest | The Guest Profile cannot be deleted."}));
}

TEST(ProfileOps, DeleteAsksThenRemovesOnlySettingsData) {
  ControllerFixture f;
  auto& app = f.start();
  f.dir.write(SESSIONS_FILE_NAME, "{\"user\": \"Ann\"}\n");
  app.create_profile_from_entry("Ann");
  // A planted baseline and one key press give Ann entries in both the baseline and stats records,
  // so their removal can be seen.
  StateSeam::state(app).profile_baselines["Ann"] = Json{{"baseline_wpm", 31.5}};
  app.record_key_press_for_current_user();
  f.window.calls.clear();

  app.delete_current_profile();
  EXPECT_EQ(f.window.calls, std::vector<std::string>{"delete confirmation screen"});
  f.window.calls.clear();

  // Declining the final question leaves only that question in the calls and keeps the profile list
  // unchanged.
  f.window.answer_yes = false;
  app.perform_delete_current_profile("Ann");
  EXPECT_EQ(f.window.calls.size(), 1u);
  EXPECT_EQ(app.state().user_profiles, (std::vector<std::string>{"Guest", "Ann"}));
  f.window.calls.clear();

  f.window.answer_yes = true;
  app.perform_delete_current_profile("Ann");
  EXPECT_EQ(f.window.calls,
            (std::vector<std::string>{
                "ask Final Delete Confirmation | Delete this profile?\n\nAnn\n\nThis cannot be "
                "undone yet.",
                "badges Current User: Guest", "profile screen",
                "info Profile Deleted | The profile 'Ann' was deleted successfully.\n\nKeyStave "
                "has switched back to the Guest profile."}));
  // Deletion takes Ann off the list and drops her baseline and stats entries, planted above, from
  // the saved file.
  const Json saved = saved_settings(f);
  EXPECT_EQ(saved["current_user"], "Guest");
  EXPECT_EQ(saved["user_profiles"], Json::array({"Guest"}));
  EXPECT_EQ(saved["profile_baselines"], Json::object());
  EXPECT_EQ(saved["profile_stats"], Json::object());
  EXPECT_EQ(app.count_sessions_for_profile("Ann"), 1);  // records stay on disk
}

TEST(Counters, EachCounterLandsInTheStatsRecordAndIsSaved) {
  ControllerFixture f;
  auto& app = f.start();
  app.record_key_press_for_current_user();
  app.record_backspace_for_current_user();
  // Quick feedback is tallied per kind, so two 'too_hard' reports give 2.
  app.record_completed_characters_for_current_user(22);
  app.record_quick_feedback_for_current_user("too_hard");
  app.record_quick_feedback_for_current_user("too_hard");
  EXPECT_EQ(dumps(saved_settings(f)["profile_stats"]),
            "{\"Guest\": {\"total_keys_pressed\": 1, \"total_backspaces\": 1, "
            "\"completed_characters\": 22, \"quick_feedback\": {\"too_hard\": 2}}}");
}

}  // namespace
}  // namespace ks
