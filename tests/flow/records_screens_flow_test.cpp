/*
 * Checks the options, today-summary, My Data and profile text screens. The tests drive the
 * controller or call the text builders directly, then compare the produced text, the view's labels
 * and the saved settings with exact strings.
 */
#include <gtest/gtest.h>

#include "controller_fixture.hpp"
#include "core/session_record.hpp"
#include "flow/texts/profile_texts.hpp"
#include "records/feedback_events.hpp"
#include "records/settings.hpp"
#include "records/summary_performance.hpp"
#include "support/files.hpp"
#include "testing/console_capture.hpp"
#include "testing/state_seam.hpp"

namespace ks {
namespace {

using testing::ControllerFixture;

Json saved_settings(const ControllerFixture& f) { return *loads(f.dir.read(SETTINGS_FILE)); }

// Sound starts off and visual feedback starts on, so one toggle of each saves true and false
// respectively; every toggle writes the settings file.
TEST(OptionsOps, TogglesSaveAndRelabelTheGuidePanel) {
  ControllerFixture f;
  auto& app = f.start();
  app.toggle_sound();
  EXPECT_EQ(f.view.sound_button, "Sound: On");
  EXPECT_EQ(saved_settings(f)["sound_enabled"], true);
  app.toggle_visual_feedback();
  EXPECT_EQ(saved_settings(f)["visual_feedback_enabled"], false);
  app.toggle_sound();
  EXPECT_EQ(f.view.sound_button, "Sound: Off");
  EXPECT_EQ(saved_settings(f)["sound_enabled"], false);
}

TEST(OptionsOps, WindowSizeAppliesByChoiceAndSelectionIsSavedUnapplied) {
  struct Case {
    std::string choice, label, resize;
  };
  // Each choice string maps to a resize call and a short label. A fresh fixture per case keeps
  // earlier resizes out of the calls.
  const std::vector<Case> cases = {{"Compact - 1000 x 600", "Compact", "resize 1000x600"},
                                   {"Large - 1400 x 850", "Large", "resize 1400x850"},
                                   {"Standard - 1200 x 750", "Standard", "resize 1200x750"}};
  for (const Case& c : cases) {
    ControllerFixture f;
    auto& app = f.start();
    app.select_window_size(c.choice);
    EXPECT_TRUE(app.apply_window_size());
    EXPECT_EQ(f.window.calls.back(), c.resize);
    EXPECT_EQ(saved_settings(f)["window_size_label"], c.label);
  }
  // Selecting alone resizes nothing and leaves the applied label at Standard. A choice outside the
  // three listed makes apply return false.
  ControllerFixture f;
  auto& app = f.start();
  app.select_window_size("Large - 1400 x 850");
  app.toggle_sound();  // any save carries the drop-down's choice
  EXPECT_EQ(saved_settings(f)["selected_window_size"], "Large - 1400 x 850");
  EXPECT_EQ(saved_settings(f)["window_size_label"], "Standard");
  app.select_window_size("Huge");
  EXPECT_FALSE(app.apply_window_size());
}

TEST(OptionsOps, UiScaleIsAppliedAndSaved) {
  ControllerFixture f;
  auto& app = f.start();
  // The scale starts at 1.0 and is 1.5 after apply_ui_scale runs on the selected 'Extra Large
  // Text' label.
  EXPECT_EQ(app.display_options().scale, 1.0);
  app.select_ui_scale("Extra Large Text");
  app.apply_ui_scale();
  EXPECT_EQ(saved_settings(f)["ui_scale_label"], "Extra Large Text");
  EXPECT_EQ(app.display_options().scale, 1.5);
}

// The hint needs a lesson completed in this run and a session by the current user dated today by
// the fixture's clock. Once given, it is not given again in the same run.
TEST(TodaySummaryHint, OncePerRunAndOnlyAfterACompletedLesson) {
  ControllerFixture f;
  auto& app = f.start();
  // A session for Guest, stamped with the current clock time.
  append_line(sessions_file_path(f.dir.path()),
              dumps({{"timestamp", f.clock.peek()}, {"user", "Guest"}}));
  EXPECT_FALSE(app.take_today_summary_hint());  // nothing completed in this run
  StateSeam::state(app).lesson_completed_this_run = true;
  app.update_current_user("Ann");  // no sessions today for Ann
  EXPECT_FALSE(app.take_today_summary_hint());
  app.update_current_user("Guest");
  EXPECT_TRUE(app.take_today_summary_hint());
  EXPECT_FALSE(app.take_today_summary_hint());
  EXPECT_TRUE(app.state().today_summary_hint_seen_this_run);
}

TEST(TodaySummaryHint, TodayComesFromTheInjectedClock) {
  ControllerFixture f;
  auto& app = f.start();
  append_line(sessions_file_path(f.dir.path()),
              dumps({{"timestamp", f.clock.peek()}, {"session_duration", 12}}));
  EXPECT_TRUE(app.has_today_learning_summary());
  EXPECT_NE(app.build_today_learning_summary_text().find("Date: " + local_date(f.clock.peek())),
            std::string::npos);
  // Two days later, the same session no longer counts as today, and the story data falls back to
  // its no-lessons text.
  f.clock.advance(2 * 86400.0);
  EXPECT_FALSE(app.has_today_learning_summary());
  EXPECT_EQ(app.build_today_learning_story_data()["small_details"], "No saved lessons yet today.");
}

TEST(MyData, EmptyProfileShowsZerosAndTheEmptyPerformanceSummary) {
  ControllerFixture f;
  auto& app = f.start();
  // The expected text is assembled from the same performance summary helpers the screen uses. This
  // pins the zero counts, the baseline placeholders and how the summary is joined after the
  // explanation.
  const std::string expected =
      "PROFILE DATA SAVED LOCALLY\n" + std::string(26, '-') +
      "\nCurrent Profile: Guest\nPractice Sessions: 0\nFeedback Events: 0\n"
      "Total Keys Pressed: 0\nCompleted Characters: 0\nTotal Backspaces: 0\n"
      "Backspaces / 100 chars: 0\n\nBASELINE DATA\n" +
      std::string(14, '-') +
      "\nBaseline WPM: Not completed\nBaseline Errors: Not recorded\n"
      "Baseline Prompts Completed: Not completed\n\nWHAT THIS MEANS\n" +
      std::string(15, '-') +
      "\nKeyStave currently saves practice summaries, baseline results, basic profile stats, and "
      "feedback you submit.\n\nThis data is stored locally on this computer for testing and "
      "review.\n\n" +
      format_performance_summary(
          get_performance_summary_for_profile(f.dir.path(), "Guest", testing::quiet_console()));
  EXPECT_EQ(app.my_data_text(), expected);
  // The performance summary begins with its own heading, right after the explanation's blank line.
  EXPECT_NE(expected.find("review.\n\nTESTING PERFORMANCE SUMMARY\n"), std::string::npos);
}

TEST(MyData, FeedbackOfOtherProfilesIsNotCounted) {
  ControllerFixture f;
  auto& app = f.start();
  // Of the planted lines, the one without a user counts for Guest, Ann's counts only for Ann, and
  // the array line is not counted. The submitted report adds a second Guest event.
  const auto log = feedback_log_file(f.dir.path());
  append_line(log, dumps({{"feedback_type", "bug_report"}}));  // no user: Guest's
  append_line(log, dumps({{"feedback_type", "bug_report"}, {"user", "Ann"}}));
  append_line(log, "[\"not an event\"]");
  auto form = app.submit_general_feedback("bug_report", {"", "Keys stick"});
  EXPECT_EQ(form.status,
            "Bug Report saved locally. Thank you!\nTo upload locally saved feedback, go to My Data "
            "-> Submit Test Data.");
  EXPECT_NE(app.my_data_text().find("Feedback Events: 2\n"), std::string::npos);
  app.update_current_user("Ann");
  EXPECT_NE(app.my_data_text().find("Feedback Events: 1\n"), std::string::npos);
}

// A missing count drops the sessions part and one session is singular. A baseline record without
// baseline_wpm shows '--', and an empty or non-object record shows Not Completed.
TEST(ProfileTexts, ListButtons) {
  const Json baselines = {{"Ann", {{"baseline_wpm", 41.5}}},
                          {"Bo", {{"avg_flight", 0.2}}},
                          {"Cy", Json::object()},
                          {"Di", "not a record"}};
  struct Case {
    std::string name;
    std::optional<long long> count;  // none while the history is being read
    std::string text;
  };
  const std::vector<Case> cases = {
      {"Guest", 0, "Guest - 0 sessions - Baseline: Not Completed"},
      {"Ann", std::nullopt, "Ann - Baseline: 41.5 WPM"},
      {"Ann", 1, "Ann - 1 session - Baseline: 41.5 WPM"},
      {"Bo", 2, "Bo - 2 sessions - Baseline: -- WPM"},
      {"Cy", 3, "Cy - 3 sessions - Baseline: Not Completed"},
      {"Di", 1, "Di - 1 session - Baseline: Not Completed"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(profile_list_button_text(c.name, c.count, baselines), c.text);
}

TEST(ProfileTexts, OverviewAndBaselineBoxes) {
  ControllerFixture f;
  auto& app = f.start();
  // A name with a slash, quotes, Hebrew and an emoji is shown unchanged.
  app.update_current_user("A/\"b\" \u05e9 \U0001F600");
  EXPECT_EQ(app.profile_overview_text(),
            "User: A/\"b\" \u05e9 \U0001F600\nSessions: 0\nBaseline WPM: Not completed\n"
            "Baseline Errors: Not measured\nBaseline Pressure: Not measured");
  EXPECT_EQ(app.profile_baseline_text(),
            "No baseline diagnostics saved yet.\n\nRun the Setup Wizard and complete the baseline "
            "check to create this profile's first diagnostic snapshot.");
  // In the planted baseline, the null space time reads Not measured, and the pressure word is
  // title-cased.
  StateSeam::state(app).profile_baselines[StateSeam::state(app).current_user] = {
      {"baseline_wpm", 41.5},           {"avg_flight", 0.1234}, {"avg_space_time", nullptr},
      {"avg_punctuation_time", 0.5},    {"baseline_errors", 0}, {"baseline_error_pressure", "high"},
      {"baseline_prompts_completed", 3}};
  EXPECT_EQ(app.profile_overview_text(),
            "User: A/\"b\" \u05e9 \U0001F600\nSessions: 0\nBaseline WPM: 41.5\n"
            "Baseline Errors: 0\nBaseline Pressure: High");
  EXPECT_EQ(app.profile_baseline_text(),
            "Average Flight Time: 0.1234\nAverage Space Time: Not measured\n"
            "Average Punctuation Time: 0.5\nBaseline Prompts Completed: 3");
  // title_case also capitalises the letter after a hyphen.
  EXPECT_EQ(title_case("very high-ish"), "Very High-Ish");
}

TEST(ProfileTexts, AdvancedStatsDumpsSortedAndWrapsPast80Columns) {
  // Keys come out sorted, strings in single quotes and null as None.
  EXPECT_EQ(pretty_dump({{"b", 1}, {"a", "x"}}), "{'a': 'x', 'b': 1}");
  EXPECT_EQ(pretty_dump(Json::object()), "{}");
  const Json summary = {{"user", "Guest"},
                        {"session_count", 2},
                        {"quick_feedback", {{"too_hard", 2}, {"good", 1}}},
                        {"baseline_wpm", nullptr},
                        {"backspaces_per_100_chars", 1.25}};
  const std::string text = advanced_stats_text(summary, Json::object());
  // The summary dict is longer than 80 columns on one line, so it is split one key per line, with
  // each continuation line indented by a space.
  EXPECT_EQ(text,
            "CURRENT PROFILE SUMMARY\n-----------------------\n"
            "{'backspaces_per_100_chars': 1.25,\n 'baseline_wpm': None,\n"
            " 'quick_feedback': {'good': 1, 'too_hard': 2},\n 'session_count': 2,\n"
            " 'user': 'Guest'}\n\nBASELINE DATA\n-------------\n{}\n\nCOMING SOON\n-----------\n"
            "- Slowest digraphs\n- Slowest trigraphs\n- Error recovery patterns\n- WPM trends\n"
            "- Accuracy Trends\n- Movement-heavy transitions\n- Spacebar and punctuation timing\n");
}

TEST(Transparency, SectionsHaveRulesOfTheirHeadingsLength) {
  const std::string text = data_transparency_statement();
  // The 44 characters are the 21-character heading, its newline, 21 dashes and a newline.
  EXPECT_EQ(text.substr(0, 44), "WHAT KEYSTAVE RECORDS\n---------------------\n");
  EXPECT_NE(text.find("\n\nWHAT KEYSTAVE DOES NOT RECORD\n-----------------------------\n"
                      "KeyStave does not record typing in other programs.\n"),
            std::string::npos);
  EXPECT_NE(text.find("\n\nWHY THIS DATA EXISTS\n--------------------\n"), std::string::npos);
  // The statement ends on the sentence about typing methods, with no trailing newline.
  EXPECT_TRUE(text.ends_with("not force one standard typing method."));
}

}  // namespace
}  // namespace ks
