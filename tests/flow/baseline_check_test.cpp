// The baseline check through the real completion flow: its prompts, the profile baseline
// record, the timed closing screen, and the start of adaptive lessons after it.
#include <gtest/gtest.h>

#include "records/settings_file.hpp"
#include "records/summary_performance.hpp"
#include "support/files.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"
#include "testing/console_capture.hpp"
#include "typing_fixture.hpp"

namespace ks {
namespace {

// The three baseline prompts, expected in this order.
const std::vector<std::string> PROMPTS = {
    "Type at a steady pace.", "Typing practice works best with steady attention.",
    "Complex phrases challenge rhythm, accuracy, and recovery."};

struct BaselineFixture : testing::TypingFixture {
  // Timers run off the fixture's clock, so closing-screen steps fire only when a test moves the
  // clock and runs them.
  ClockTimers timers{clock};
  // Time of the next key press, in seconds; type_prompt moves it on as it types.
  double t = 1000.0;

  // Starts with an unrelated sentence on screen, so a test can show that keys typed before the
  // check are dropped.
  BaselineFixture() : TypingFixture("an abandoned sentence") { app->attach_timers(timers); }

  // Types the sentence on screen; the first `corrected` characters are each preceded by a
  // wrong key taken back with BackSpace.
  void type_prompt(int corrected = 0) {
    // The target is decoded so that each step types one whole character, even a multi-byte one.
    const std::u32string text = decode_utf8(state().target_text);
    for (std::size_t i = 0; i < text.size(); ++i) {
      // A corrected character costs 0.5 s more: a wrong "q" at t, BackSpace 0.25 s later, then the
      // right key. For a three-character prompt with one correction from t = 1000: q at 1000,
      // BackSpace at 1000.25, the characters at 1000.5, 1000.75 and 1001.0, and t ends at 1003.25.
      if (static_cast<int>(i) < corrected) {
        type("q", t);
        backspace(t + 0.25);
        t += 0.5;
      }
      type(encode_utf8(text.substr(i, 1)), t);
      t += 0.25;
    }
    // The 2.0 s gap after each prompt sets it apart from the next prompt's first key.
    t += 2.0;
  }
  // Moves the clock on and fires the timers that are due.
  void wait(double seconds) {
    clock.advance(seconds);
    timers.run_due();
  }
  // Parses each line of the session file as one record, in the order written.
  std::vector<Json> records() const {
    std::vector<Json> out;
    for (const std::string& line : read_lines(dir / "typing_sessions.json"))
      out.push_back(*loads(line));
    return out;
  }
  // Reads the profile baselines back from the settings file, with console output silenced.
  Json stored_baseline() const {
    return load_settings_file(dir / "settings.json", 0, testing::quiet_console())
        .settings.profile_baselines;
  }
  std::vector<std::string> event_types() const {
    std::vector<std::string> out;
    for (const Json& e : app->load_debug_events()) out.push_back(e["event_type"]);
    return out;
  }
};

TEST(BaselineCheck, ThreePromptsGiveThreeRecordsAndTheStoredBaseline) {
  BaselineFixture f;
  f.type("a", 900.0);  // keys of a sentence left before the check do not count
  f.console.str("");
  f.app->start_baseline_check();
  // Starting the check clears the capture, so the key typed at 900 s leaves no trace.
  EXPECT_TRUE(f.capture().keystroke_log().empty());
  EXPECT_EQ(f.view.prompt, PROMPTS[0]);
  EXPECT_EQ(f.view.status_text, "Baseline check: type naturally");
  EXPECT_EQ(f.view.lesson_type, "Baseline Check (1 of 3)");
  EXPECT_EQ(f.view.coach[CoachLine::focus], "Baseline Check (1 of 3)");
  EXPECT_EQ(f.view.coach[CoachLine::status], "Reviewing practice.");  // the panel's short form
  EXPECT_EQ(f.view.coach[CoachLine::errors], "Observing...");
  EXPECT_EQ(f.view.coach[CoachLine::wpm], "--");
  EXPECT_EQ(f.view.wpm_title, "Live WPM");

  // Each completed prompt appends one record; between prompts, the capture and the input box are
  // emptied and the next prompt number shows.
  for (std::size_t i = 0; i < PROMPTS.size(); ++i) {
    ASSERT_EQ(f.state().target_text, PROMPTS[i]);
    f.type_prompt();
    ASSERT_EQ(f.records().size(), i + 1);
    if (i + 1 < PROMPTS.size()) {
      EXPECT_EQ(f.view.status_text, "Good. Keep typing naturally.");
      EXPECT_EQ(f.view.lesson_type, "Baseline Check (" + std::to_string(i + 2) + " of 3)");
      EXPECT_EQ(f.view.coach[CoachLine::status], "Observing baseline.");
      EXPECT_EQ(f.view.coach[CoachLine::pattern], "Timing and rhythm");
      EXPECT_TRUE(f.capture().keystroke_log().empty());
      EXPECT_EQ(f.view.input, "");
    }
  }
  const std::vector<Json> saved = f.records();
  for (std::size_t i = 0; i < PROMPTS.size(); ++i) {
    // Baseline records carry no lesson decision receipt.
    EXPECT_EQ(saved[i]["target_text"], PROMPTS[i]);
    EXPECT_TRUE(saved[i]["lesson_decision_receipt"].is_null());
  }
  // Completion chose no next sentence for any prompt and counted none of them.
  const auto types = f.event_types();
  EXPECT_EQ(std::count(types.begin(), types.end(), "next_lesson_displayed"), 0);
  // The check leaves no session counted, no pending receipt, and the baseline flag off.
  EXPECT_EQ(f.state().session_count, 0);
  EXPECT_TRUE(f.state().pending_lesson_decision_receipt.is_null());
  EXPECT_FALSE(f.state().baseline_active);

  const Json record = f.stored_baseline()["Guest"];
  std::vector<std::string> keys;
  for (const auto& item : record.items()) keys.push_back(item.key());
  // The stored record keeps its keys in this order.
  EXPECT_EQ(keys, (std::vector<std::string>{"baseline_wpm", "avg_flight", "avg_space_time",
                                            "avg_punctuation_time", "baseline_errors",
                                            "baseline_error_pressure", "baseline_prompts_completed",
                                            "completed_at"}));
  EXPECT_EQ(record["baseline_prompts_completed"], 3);
  EXPECT_EQ(record["baseline_errors"], 0);
  EXPECT_EQ(record["baseline_error_pressure"], "low");
  // The speed is the mean of the three prompts' speeds, as read back from their records.
  double speeds = 0;
  for (const Json& r : saved) speeds += calculate_wpm_from_saved_session(r);
  EXPECT_NEAR(*f.learning().baseline_wpm, speeds / 3, 1e-9);
  // The learning state keeps the unrounded mean; the stored value is rounded half to even to one
  // decimal.
  EXPECT_EQ(record["baseline_wpm"], round_half_even(speeds / 3, 1));
  EXPECT_EQ(record["avg_flight"], 0.125);  // every key released 0.125 s before the next press
  EXPECT_TRUE(record["completed_at"].is_number_float());
  // The saved record is also printed to the console as indented JSON, starting with baseline_wpm
  // in the same float format.
  EXPECT_NE(f.console.text().find("PROFILE BASELINE SAVED:\n{\n    \"baseline_wpm\": " +
                                  format_float(record["baseline_wpm"].get<double>()) + ","),
            std::string::npos);
}

TEST(BaselineCheck, CorrectedErrorsGiveEachPromptItsPressureAndTheStrongestIsStored) {
  struct Case {
    // Number of corrections made in each of the three prompts.
    std::array<int, 3> corrected;
    std::array<const char*, 3> pressures;
    int errors;
    const char* strongest;
  };
  // One correction gives medium and three give high. The stored errors are the sum, 0 + 3 + 1 = 4
  // in the last case, and the stored pressure is the strongest of the three.
  const Case cases[] = {
      {{0, 0, 0}, {"low", "low", "low"}, 0, "low"},
      {{1, 0, 0}, {"medium", "low", "low"}, 1, "medium"},
      {{0, 3, 1}, {"low", "high", "medium"}, 4, "high"},
  };
  for (const Case& c : cases) {
    BaselineFixture f;
    f.app->start_baseline_check();
    for (int n : c.corrected) f.type_prompt(n);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(f.state().current_baseline_stats[i].errors,
                static_cast<std::size_t>(c.corrected[i]));
      EXPECT_EQ(f.state().current_baseline_stats[i].error_pressure, c.pressures[i]);
    }
    const Json record = f.stored_baseline()["Guest"];
    EXPECT_EQ(record["baseline_errors"], c.errors);
    EXPECT_EQ(record["baseline_error_pressure"], c.strongest);
  }
}

TEST(BaselineCheck, ClosingScreenStepsComeAtTheirTimesAndLeadToTheStartButton) {
  BaselineFixture f;
  f.app->start_baseline_check();
  for (int i = 0; i < 3; ++i) f.type_prompt();
  // The clock is moved without running timers, so the checks below see only what completion itself
  // drew.
  f.clock.set(5000.0);
  // The last prompt's completion shows the closing screen at once; typing is shut off.
  EXPECT_EQ(f.view.prompt, "Baseline complete!");
  EXPECT_FALSE(f.view.input_enabled);
  EXPECT_EQ(f.view.lesson_type, "Preparing Adaptive Lessons");
  EXPECT_EQ(f.view.detail, "");
  EXPECT_EQ(f.view.coach[CoachLine::pattern], "Building starting profile");
  EXPECT_EQ(f.view.lit_key, std::nullopt);

  struct Step {
    double at;  // seconds after the last prompt
    const char* status;
    bool button;
  };
  // Each pair a quarter second apart brackets a change at 1.5, 3.0 and 4.5 s: the earlier time
  // still shows the old status, and the button appears only at 4.5 s.
  const Step steps[] = {
      {1.25, "Reviewing your starting rhythm...", false},
      {1.5, "Checking timing patterns...", false},
      {2.75, "Checking timing patterns...", false},
      {3.0, "Preparing your first adaptive lesson...", false},
      {4.25, "Preparing your first adaptive lesson...", false},
      {4.5, "Your lessons will now adapt as you practice.", true},
  };
  // The closing screen's timers were started on the completion's clock reading.
  const double shown_at = f.t - 2.0 - 0.25 + 0.125;
  for (const Step& s : steps) {
    f.clock.set(shown_at + s.at);
    f.timers.run_due();
    EXPECT_EQ(f.view.status_text, s.status) << s.at;
    EXPECT_EQ(static_cast<bool>(f.view.start_button), s.button) << s.at;
  }
  EXPECT_EQ(f.view.prompt, "KeyStave is ready.");
  EXPECT_EQ(f.view.detail, "Click below when you're ready to begin.");
  EXPECT_EQ(f.view.coach[CoachLine::focus], "Ready");
  // The button was made only once, however many steps ran.
  EXPECT_EQ(f.view.start_buttons_shown, 1);
  EXPECT_FALSE(f.view.input_enabled);
}

// Leaving for the start screen and coming back re-colours the prompt and the keyboard
// for an empty box; while the ready message shows there is nothing to type.
TEST(BaselineCheck, WhileTheReadyMessageShowsNoKeyIsLitAndThePromptStays) {
  BaselineFixture f;
  f.app->start_baseline_check();
  for (int i = 0; i < 3; ++i) f.type_prompt();
  f.wait(4.5);
  ASSERT_TRUE(f.view.start_button);
  // A stale highlight is planted so that the call below must clear it.
  f.view.lit_key = "stale";
  // Both refreshes are for an empty input; the prompt keeps the ready message rather than a
  // coloured sentence.
  f.app->update_prompt_colors("");
  f.app->update_keyboard_highlight("");
  EXPECT_EQ(f.view.prompt, "KeyStave is ready.");
  EXPECT_EQ(f.view.lit_key, std::nullopt);

  // Pressing the start button puts the target sentence back on screen.
  f.view.start_button();
  EXPECT_EQ(f.view.prompt, f.state().target_text);
  // Typing again: the way to the first character is lit.
  const KeyPath* first = f.app->keyboard_layout().path_for(char_at(f.state().target_text, 0));
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(f.view.lit_key);
  // The lit key text begins with the first key on the path to the first character.
  EXPECT_EQ(f.view.lit_key->substr(0, 4), first->front().key);
}

TEST(BaselineCheck, StartingAgainCancelsTheClosingStepsAndRestsOnTheNewPromptsAlone) {
  BaselineFixture f;
  f.app->start_baseline_check();
  // One correction per prompt leaves Guest with 3 stored errors.
  for (int i = 0; i < 3; ++i) f.type_prompt(1);
  // Two seconds in, the closing screen is between its steps.
  f.wait(2.0);
  ASSERT_EQ(f.view.status_text, "Checking timing patterns...");

  // The wizard run again for another profile, before the button showed.
  f.app->update_current_user("Ann");
  f.app->start_baseline_check();
  EXPECT_TRUE(f.view.input_enabled);
  // Ten seconds passes every closing step's time, yet the status still shows the new check's
  // prompt and no button appears, so the old steps were cancelled.
  f.wait(10.0);
  EXPECT_EQ(f.view.status_text, "Baseline check: type naturally");
  EXPECT_FALSE(f.view.start_button);

  for (int i = 0; i < 3; ++i) f.type_prompt();
  // Ann's baseline comes only from her three clean prompts, while Guest's earlier record with 3
  // errors stays.
  const Json stored = f.stored_baseline();
  EXPECT_EQ(stored["Ann"]["baseline_prompts_completed"], 3);
  EXPECT_EQ(stored["Ann"]["baseline_errors"], 0);
  EXPECT_EQ(stored["Ann"]["baseline_error_pressure"], "low");
  EXPECT_EQ(stored["Guest"]["baseline_errors"], 3);
}

// Details of the gapp_plan_used debug event.
Json plan_event(const BaselineFixture& f) { return f.event_details("gapp_plan_used"); }

TEST(AdaptiveStart, FirstSentenceFollowsTheQuickFeedbackOrThePracticeFocus) {
  struct Case {
    std::optional<std::string> feedback;
    const char* lesson_type_line;
    const char* difficulty;
    const char* status;
  };
  // Without feedback, and with too_hard, the first sentence is easy; too_repetitive gives medium
  // and a fresh lesson tagged general.
  const Case cases[] = {
      {std::nullopt, "Lesson Type: Build Comfort (comfort)", "easy",
       "Reviewing practice."},  // the panel's short form of the plan's long status
      {"too_hard", "Lesson Type: Build Comfort (easier)", "easy",
       "Easing up per provided feedback."},
      {"too_repetitive", "Lesson Type: Build Comfort (fresh)", "medium",
       "Switching to a fresher lesson."},
  };
  for (const Case& c : cases) {
    BaselineFixture f;
    f.app->start_baseline_check();
    for (int i = 0; i < 3; ++i) f.type_prompt();
    // Feedback is given on the closing screen; wait(5.0) then passes the 4.5 s step, so the button
    // is there to press.
    if (c.feedback) f.app->submit_quick_feedback(*c.feedback, {});
    f.wait(5.0);
    f.view.press_start_button();

    EXPECT_FALSE(f.view.start_button);
    EXPECT_TRUE(f.view.input_enabled);
    EXPECT_EQ(f.view.lesson_type, c.lesson_type_line);
    EXPECT_EQ(f.view.status_text, "Adaptive lessons started.");
    EXPECT_EQ(f.view.coach[CoachLine::status], c.status);
    EXPECT_EQ(f.view.coach[CoachLine::errors], "Ready.");
    EXPECT_EQ(f.view.prompt, f.state().target_text);
    const Json* item = nullptr;
    // Finds the library item whose text is on screen, to check its difficulty or tags.
    for (const Json& candidate : f.app->library.lesson_items)
      if (candidate["text"] == f.state().target_text) item = &candidate;
    ASSERT_NE(item, nullptr) << f.state().target_text;
    if (c.feedback == "too_repetitive") {
      const Json& tags = (*item)["tags"];
      EXPECT_NE(std::find(tags.begin(), tags.end(), "general"), tags.end());
    } else {
      EXPECT_EQ((*item)["difficulty"], "easy");
    }
    // Starting the lessons uses up the feedback and still counts no session and holds no receipt.
    EXPECT_EQ(f.state().last_quick_feedback, std::nullopt);
    EXPECT_EQ(f.state().session_count, 0);
    EXPECT_TRUE(f.state().pending_lesson_decision_receipt.is_null());

    const Json details = plan_event(f);
    std::vector<std::string> keys;
    for (const auto& entry : details.items()) keys.push_back(entry.key());
    // The plan event's keys, in order.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"gapp_version", "practice_focus", "current_plan_stage",
                                        "lesson_type", "chosen_difficulty", "today_route"}));
    EXPECT_EQ(details["chosen_difficulty"], c.difficulty);
    EXPECT_EQ(details["current_plan_stage"], "Active Practice");
    EXPECT_EQ(details["today_route"]["today_route"][0], "Warm up naturally");
    // The plan stage is also written to the settings file.
    EXPECT_EQ(load_settings_file(f.dir / "settings.json", 0, testing::quiet_console())
                  .settings.current_plan_stage,
              "Active Practice");
  }
}

TEST(AdaptiveStart, TheFirstAdaptiveSentenceCompletesAsARegularOne) {
  BaselineFixture f;
  f.app->start_baseline_check();
  // Only the third prompt has corrections, two of them, so there are errors to be cleared.
  for (int i = 0; i < 3; ++i) f.type_prompt(i == 2 ? 2 : 0);
  f.wait(5.0);
  f.view.press_start_button();
  // Pressing start clears the capture, so none of the baseline's errors reach the first adaptive
  // record.
  EXPECT_TRUE(f.capture().keystroke_log().empty());
  EXPECT_TRUE(f.capture().error_events().empty());
  f.type_prompt();
  const std::vector<Json> saved = f.records();
  ASSERT_EQ(saved.size(), 4u);
  EXPECT_TRUE(saved[3]["error_events"].empty());
  // Unlike the baseline prompts, this sentence counts as a session and shows a next lesson.
  EXPECT_EQ(f.state().session_count, 1);
  EXPECT_EQ(f.event_types().back(), "next_lesson_displayed");
}

}  // namespace
}  // namespace ks
