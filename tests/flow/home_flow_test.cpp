/*
 * Checks the home screen's texts and flows: the practice plan built from a stored focus and stage,
 * and its three views; the testing-progress text around its ten-minute mark; the intro wizard's
 * pages and moves; the start-here blink colours; and where feedback returns to. The plain builders
 * are called directly. HomeFlow tests instead go through a controller that ControllerFixture
 * starts on a fresh folder, and they read back the settings file, session file, profile stats and
 * debug events it writes or uses.
 */
#include <gtest/gtest.h>

#include "controller_fixture.hpp"
#include "flow/controller/intro_wizard.hpp"
#include "flow/texts/home_texts.hpp"
#include "flow/texts/practice_plan.hpp"
#include "records/session_scan_table.hpp"
#include "records/settings.hpp"
#include "testing/state_seam.hpp"

namespace ks {
namespace {

using testing::ControllerFixture;

// Reads and parses the file afresh on each call, so each check sees what is on disk at that
// moment.
Json saved_settings(const ControllerFixture& f) { return *loads(f.dir.read(SETTINGS_FILE)); }

// Any focus outside the five known names becomes Build Comfort, including the lower-case "build
// speed" and an empty one, so the match is case-sensitive. The expected key order is not
// alphabetical, so the plan's keys must keep the order they were stored in.
TEST(PracticePlan, RouteFollowsTheNormalisedFocus) {
  struct Case {
    std::string stored_focus, focus, first_step, up_next;
  };
  const Case cases[] = {
      {"Build Speed", "Build Speed", "Warm up at a natural pace",
       "Short speed pushes with accuracy checks"},
      {"Learn the Basics", "Learn the Basics", "Start with short, clear sentences",
       "Gentle repetition with clearer typing rhythm."},
      {"Improve Accuracy", "Improve Accuracy", "Warm up naturally",
       "Recovery practice after corrections"},
      {"Custom Focus", "Custom Focus", "Start with balanced practice",
       "Custom focus controls are coming later"},
      {"Build Comfort", "Build Comfort", "Warm up naturally",
       "Transition smoothing and recovery practice"},
      {"build speed", "Build Comfort", "Warm up naturally",
       "Transition smoothing and recovery practice"},
      {"", "Build Comfort", "Warm up naturally", "Transition smoothing and recovery practice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored_focus);
    const Json plan = build_gapp_today_route(c.stored_focus, "Warm Up");
    std::vector<std::string> keys;
    for (const auto& [key, value] : plan.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"focus", "current_stage", "today_route", "up_next",
                                              "later", "note"}));
    EXPECT_EQ(plan["focus"], c.focus);
    EXPECT_EQ(plan["current_stage"], "Warm Up");
    ASSERT_EQ(plan["today_route"].size(), 4u);
    EXPECT_EQ(plan["today_route"][0], c.first_step);
    EXPECT_EQ(plan["up_next"], c.up_next);
  }
}

// The preview shows only the first three of the four route steps, joined by arrows. The numbered
// list shows all four, counting from 1, and the five detail cards come in a fixed order.
TEST(PracticePlan, CardPreviewScreenStepsAndDetailCards) {
  const Json plan = build_gapp_today_route("Build Comfort", "Active Practice");
  EXPECT_EQ(format_plan_preview(plan),
            "Today: Warm up naturally \u2192 Build clean, comfortable completions \u2192 Watch "
            "common transition slowdowns");
  EXPECT_EQ(numbered_route_steps(plan),
            (std::vector<std::string>{
                "1. Warm up naturally", "2. Build clean, comfortable completions",
                "3. Watch common transition slowdowns", "4. Review what KeyStave noticed"}));
  const auto details = plan_detail_cards(plan);
  ASSERT_EQ(details.size(), 5u);
  const std::pair<const char*, const char*> expected[] = {
      {"Current Focus", "Build Comfort"},
      {"Current Stage", "Active Practice"},
      {"Up Next", "Transition smoothing and recovery practice"},
      {"Later", "Controlled speed practice when the signals look steady"},
      {"Plan Note", "This route protects comfort while still building toward progress."}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(details[i].title, expected[i].first);
    EXPECT_EQ(details[i].body, expected[i].second);
  }
}

// One decimal is shown. 3.44 minutes prints as 3.4, and 10 − 3.44 = 6.56 prints as 6.6 still
// needed. Exactly 10.0 counts as eligible and turns the first two circles into ticks. The upload
// line depends only on the flag.
TEST(TestingProgress, MarksAndRoundingAroundTheThreshold) {
  struct Case {
    double minutes;
    bool uploaded;
    std::string text;
  };
  const std::string head = "Testing Progress\n----------------\n";
  const Case cases[] = {
      {0.0, false,
       head + "\u25cb Completed Testing Time: 0.0 / 10 minutes\n"
              "\u25cb Gift Card Status: Not yet eligible (10.0 more minutes needed)\n"
              "\u25cb Test Data Upload: Not uploaded yet"},
      {3.44, false,
       head + "\u25cb Completed Testing Time: 3.4 / 10 minutes\n"
              "\u25cb Gift Card Status: Not yet eligible (6.6 more minutes needed)\n"
              "\u25cb Test Data Upload: Not uploaded yet"},
      // Eligibility is decided on the unrounded total.
      {9.96, false,
       head + "\u25cb Completed Testing Time: 10.0 / 10 minutes\n"
              "\u25cb Gift Card Status: Not yet eligible (0.0 more minutes needed)\n"
              "\u25cb Test Data Upload: Not uploaded yet"},
      {10.0, false,
       head + "\u2713 Completed Testing Time: 10.0 / 10 minutes\n"
              "\u2713 Gift Card Status: Eligible\n"
              "\u25cb Test Data Upload: Not uploaded yet"},
      {0.0, true,
       head + "\u25cb Completed Testing Time: 0.0 / 10 minutes\n"
              "\u25cb Gift Card Status: Not yet eligible (10.0 more minutes needed)\n"
              "\u2713 Test Data Upload: Uploaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutes);
    EXPECT_EQ(format_testing_progress_text(c.minutes, c.uploaded), c.text);
  }
}

// Each test gets a fresh ControllerFixture. write_sessions puts one JSON record per line into
// typing_sessions.json in that fixture's folder.
class HomeFlow : public ::testing::Test {
 protected:
  // A session file of (profile, seconds) records.
  void write_sessions(std::initializer_list<std::pair<const char*, double>> sessions) {
    std::string text;
    for (const auto& [user, seconds] : sessions) {
      // Only the user and the duration vary; the timestamp and the empty keystroke list are the
      // same in every record.
      text += dumps({{"timestamp", 1.7e9},
                     {"user", user},
                     {"session_duration", seconds},
                     {"keystrokes", Json::array()}}) +
              "\n";
    }
    f.dir.write("typing_sessions.json", text);
  }
  ControllerFixture f;
};

// The sessions are written after start-up, yet the second call counts them. Guest's 300 + 240 +
// 180 = 720 seconds give 12.0 minutes, and Ann's 900 seconds are left out.
TEST_F(HomeFlow, TestingProgressOfAFreshProfileAndOneWithTwelveMinutes) {
  auto& app = f.start();
  EXPECT_NE(app.format_testing_progress_text().find("\u25cb Completed Testing Time: 0.0 / 10"),
            std::string::npos);
  write_sessions({{"Guest", 300.0}, {"Ann", 900.0}, {"Guest", 240.0}, {"Guest", 180.0}});
  EXPECT_EQ(app.format_testing_progress_text(),
            "Testing Progress\n----------------\n"
            "\u2713 Completed Testing Time: 12.0 / 10 minutes\n"
            "\u2713 Gift Card Status: Eligible\n"
            "\u25cb Test Data Upload: Not uploaded yet");
}

// Only a non-empty string id marks the upload. A missing, empty or null id leaves the circle, and
// another profile's id does not count for Guest.
TEST_F(HomeFlow, UploadMarkFollowsTheProfilesSubmissionId) {
  auto& app = f.start();
  const std::pair<Json, bool> cases[] = {
      {Json::object(), false},
      {{{"last_successful_submission_id", ""}}, false},
      {{{"last_successful_submission_id", nullptr}}, false},
      {{{"last_successful_submission_id", "sub-1"}}, true},
  };
  for (const auto& [stats, uploaded] : cases) {
    SCOPED_TRACE(stats.dump());
    StateSeam::state(app).profile_stats = {{"Guest", stats},
                                           {"Ann", {{"last_successful_submission_id", "x"}}}};
    EXPECT_EQ(app.format_testing_progress_text().find("\u2713 Test Data Upload: Uploaded") !=
                  std::string::npos,
              uploaded);
  }
}

// Written before start so that load_settings reads them. build_today_route also stores the plan it
// returns in the state.
TEST_F(HomeFlow, PlanComesFromTheStoredFocusAndStageAndIsKept) {
  f.dir.write(SETTINGS_FILE,
              R"({"practice_focus": "Build Speed", "current_plan_stage": "Active Practice"})");
  auto& app = f.start();
  const Json& plan = app.build_today_route();
  EXPECT_EQ(plan["focus"], "Build Speed");
  EXPECT_EQ(plan["current_stage"], "Active Practice");
  EXPECT_EQ(app.state().today_route, plan);
}

// continue_to_keystave writes start_here_prompt_seen as false as well as setting beta_intro_seen.
// Each flag reaches the file with no further save call.
TEST_F(HomeFlow, FlagsAreStoredAtOnce) {
  auto& app = f.start();
  app.continue_to_keystave();
  EXPECT_EQ(saved_settings(f)["beta_intro_seen"], true);
  EXPECT_EQ(saved_settings(f)["start_here_prompt_seen"], false);
  app.mark_start_here_prompt_seen();
  EXPECT_EQ(saved_settings(f)["start_here_prompt_seen"], true);
}

// Only the first dismissal returns true and logs an event. That makes two events in all: the shown
// hint with its location and button text, then the dismissal with its source.
TEST_F(HomeFlow, FeedbackHintShownThenDismissedOnce) {
  auto& app = f.start();
  app.record_feedback_hint_shown("Feedback / Lesson Issues");
  EXPECT_TRUE(app.dismiss_feedback_hint("feedback_button_clicked"));
  EXPECT_FALSE(app.dismiss_feedback_hint("got_it_button"));
  EXPECT_EQ(saved_settings(f)["feedback_hint_seen"], true);
  const auto events = app.load_debug_events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["event_type"], "feedback_hint_shown");
  EXPECT_EQ(events[0]["details"],
            Json({{"hint_location", "coach_panel"}, {"button_text", "Feedback / Lesson Issues"}}));
  EXPECT_EQ(events[1]["event_type"], "feedback_hint_dismissed");
  EXPECT_EQ(events[1]["details"], Json({{"source", "feedback_button_clicked"}}));
}

// The 23 characters are "Current profile: Ann", a blank line and the first letter of the text that
// follows.
TEST(IntroWizard, PagesNameTheCurrentProfile) {
  const auto pages = build_wizard_pages("Ann");
  ASSERT_EQ(pages.size(), 5u);
  EXPECT_EQ(pages[1].type, "name");
  EXPECT_EQ(pages[1].body.substr(0, 23), "Current profile: Ann\n\nI");
  EXPECT_EQ(pages[0].body,
            "There is no single correct way to type here.\n\n KeyStave learns how you naturally "
            "type and builds from there.");
  EXPECT_EQ(pages[4].button, "Start Lessons \u2192");
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(pages[i].button, "Continue \u2192");
}

// Trace: step 0 cannot go back. Next moves to the name page at step 1, and moving on to step 2
// trims "  Sam \t" to Sam. Back returns to step 1, where a blank entry keeps Sam. "Other" typed on
// step 2 is ignored on the way to step 3. Step 4 is the last page, and one more next finishes.
TEST(IntroWizard, ForwardBackAndTheNickname) {
  AppState state;
  const auto pages = build_wizard_pages("Guest");
  EXPECT_EQ(previous_wizard_page(state), WizardMove::stay);
  EXPECT_EQ(next_wizard_page(state, pages, std::nullopt), WizardMove::show_page);
  EXPECT_EQ(next_wizard_page(state, pages, std::string("  Sam \t")), WizardMove::show_page);
  EXPECT_EQ(state.user_name, "Sam");
  EXPECT_EQ(previous_wizard_page(state), WizardMove::show_page);
  EXPECT_EQ(state.wizard_step, 1);
  // A blank entry keeps the nickname typed before.
  EXPECT_EQ(next_wizard_page(state, pages, std::string("   ")), WizardMove::show_page);
  EXPECT_EQ(state.user_name, "Sam");
  // Entry text only counts on the name page.
  EXPECT_EQ(next_wizard_page(state, pages, std::string("Other")), WizardMove::show_page);
  EXPECT_EQ(state.user_name, "Sam");
  EXPECT_EQ(next_wizard_page(state, pages, std::nullopt), WizardMove::show_page);
  EXPECT_EQ(state.wizard_step, 4);
  EXPECT_EQ(next_wizard_page(state, pages, std::nullopt), WizardMove::finish);
}

// Odd steps give #FFFFFF, and even steps alternate between #FFD54F and #FF9800, so the pattern
// repeats every four steps.
TEST(StartHere, BlinkColoursCycleEveryFourSteps) {
  const char* expected[] = {"#FFD54F", "#FFFFFF", "#FF9800", "#FFFFFF", "#FFD54F", "#FFFFFF"};
  for (long long step = 0; step < 6; ++step) EXPECT_STREQ(start_here_colour(step), expected[step]);
}

// The first non-empty function wins, and an empty std::function counts as absent. The returned
// function is called at once to see which one ran.
TEST(FeedbackReturn, ExplicitThenCurrentScreenThenStart) {
  std::string ran;
  const std::function<void()> explicit_return = [&] { ran = "explicit"; };
  const std::function<void()> current = [&] { ran = "current"; };
  const std::function<void()> start = [&] { ran = "start"; };
  choose_feedback_return(explicit_return, current, start)();
  EXPECT_EQ(ran, "explicit");
  choose_feedback_return({}, current, start)();
  EXPECT_EQ(ran, "current");
  choose_feedback_return({}, {}, start)();
  EXPECT_EQ(ran, "start");
}

}  // namespace
}  // namespace ks
