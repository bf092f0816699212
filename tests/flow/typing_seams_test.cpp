// What the release handler hands on: live coaching remarks and the completed sentence.
#include <gtest/gtest.h>

#include <deque>

#include "support/files.hpp"
#include "support/json_lines.hpp"
#include "support/text.hpp"
#include "typing_fixture.hpp"

namespace ks {
namespace {

using testing::TypingFixture;

// Stands in for the controller's coach: it hands out scripted events in order, answers every show
// question the same way and records each shown message, so a test sees exactly when the controller
// asked.
class ScriptedCoach final : public LiveCoach {
 public:
  // A nullopt entry scripts an ask with nothing to say; an emptied queue answers the same way.
  std::deque<std::optional<LiveFeedbackEvent>> events;
  bool show = true;
  // Counts every build call, including those that return nothing, so the timing gate can be
  // checked.
  int asked = 0;
  std::vector<std::string> logged;

  std::optional<LiveFeedbackEvent> build_live_feedback_event() override {
    ++asked;
    if (events.empty()) return std::nullopt;
    auto event = events.front();
    events.pop_front();
    return event;
  }
  bool should_show_live_feedback_event(const LiveFeedbackEvent&) override { return show; }
  void log_coaching_message_shown(const std::string& message, const std::string& source,
                                  const std::string& category) override {
    // One joined string per shown message lets a test compare message, source and category at
    // once.
    logged.push_back(message + " | " + source + " | " + category);
  }
};

const LiveFeedbackEvent kSteady{.text = "Steady rhythm. Keep typing naturally.",
                                .panel_status = "Steady rhythm.",
                                .category = "steady",
                                .signal = "stable_rhythm",
                                .color = "#87CEEB"};

TEST(LiveFeedback, AShownRemarkGoesToTheStatusThePanelAndTheLog) {
  TypingFixture f("a long enough sentence");
  ScriptedCoach coach;
  coach.events = {kSteady, std::nullopt};
  StateSeam::set_live_coach(*f.app, coach);

  // The gate is measured from release times: this first remark sets it to 1000.125.
  f.type("a", 1000.0);  // released at 1000.125: the first ask, shown
  EXPECT_EQ(f.view.status_text, kSteady.text);
  EXPECT_EQ(f.view.status_colour, "#87CEEB");
  EXPECT_EQ(f.view.coach[CoachLine::status], "Watching rhythm.");
  EXPECT_EQ(coach.logged,
            std::vector<std::string>{kSteady.text + " | live_feedback_timer | mid_lesson_steady"});
  EXPECT_EQ(f.app->last_feedback_time(), 1000.125);

  // Released at 1000.625, only 0.5 s after the last remark, so the coach is not asked.
  f.type(" ", 1000.5);  // 0.5 s later: not asked
  EXPECT_EQ(coach.asked, 1);
  // Released at 1001.125, a full second after 1000.125, so the coach is asked; an empty answer
  // leaves last_feedback_time unmoved.
  f.type("l", 1001.0);  // 1 s later: asked, nothing to say, the gate stays where it was
  EXPECT_EQ(coach.asked, 2);
  EXPECT_EQ(f.app->last_feedback_time(), 1000.125);
  // Because the gate did not move, this release at 1001.375 is still past it and asks again.
  f.type("o", 1001.25);  // asked again at once
  EXPECT_EQ(coach.asked, 3);
}

// A remark the coach declines still resets the gate to the release time, so the next ask waits the
// full gap, yet nothing reaches the status or the log.
TEST(LiveFeedback, ARefusedRemarkRestartsTheGateWithoutShowing) {
  TypingFixture f("a long enough sentence");
  ScriptedCoach coach;
  coach.show = false;
  coach.events = {LiveFeedbackEvent{.text = "Good rhythm."}};
  StateSeam::set_live_coach(*f.app, coach);
  f.type("a", 1000.0);
  EXPECT_EQ(f.app->last_feedback_time(), 1000.125);
  EXPECT_TRUE(f.view.status_text.empty());
  EXPECT_TRUE(coach.logged.empty());
}

TEST(LiveFeedback, ARemarkWithoutPanelStatusPutsItsTextInThePanel) {
  TypingFixture f("a long enough sentence");
  ScriptedCoach coach;
  coach.events = {LiveFeedbackEvent{.text = "Rhythm shifted."}};
  StateSeam::set_live_coach(*f.app, coach);
  f.type("a", 1000.0);
  EXPECT_EQ(f.view.coach[CoachLine::status], "Rhythm shifted.");
  // With no category the logged category falls back to mid_lesson_general.
  EXPECT_EQ(coach.logged.at(0), "Rhythm shifted. | live_feedback_timer | mid_lesson_general");
}

TEST(LiveFeedback, NoRemarkIsAskedForDuringABaselineCheck) {
  TypingFixture f("a long enough sentence");
  ScriptedCoach coach;
  StateSeam::set_live_coach(*f.app, coach);
  f.state().baseline_active = true;
  // Keys a second apart would each pass the gate, so zero asks shows that the baseline check alone
  // blocks them.
  f.type_text("a lo", 1000.0, 1.0);
  EXPECT_EQ(coach.asked, 0);
}

TEST(SessionComplete, AFullLengthSentenceAppendsOneRecordAndSetsTheNextSentence) {
  TypingFixture f("ab");
  StateSeam::learning(*f.app).recent_sentences.clear();
  // The duration runs from the first press at 1000.0 to the last release at 1000.375, which is
  // also the record's timestamp.
  f.type_text("ab", 1000.0);  // 1000.0 to 1000.375

  const auto lines = read_lines(f.dir / "typing_sessions.json");
  ASSERT_EQ(lines.size(), 1u);
  const Json record = *loads(lines[0]);
  std::vector<std::string> keys;
  for (const auto& item : record.items()) keys.push_back(item.key());
  EXPECT_EQ(keys,
            (std::vector<std::string>{
                "timestamp", "user", "target_text", "final_typed_text", "completed_clean",
                "error_summary", "error_pressure", "error_events", "session_duration",
                "session_quality", "lesson_decision_receipt", "pattern_summary", "pattern_history",
                "pattern_candidates", "keystrokes", "digraphs", "session_signals"}));
  // The stored line equals the compact dump of what it parses to, so each record is one line of
  // the file.
  EXPECT_EQ(lines[0], dumps(record));  // one compact line
  EXPECT_EQ(record["timestamp"], 1000.375);
  EXPECT_EQ(record["user"], "Guest");
  EXPECT_EQ(record["target_text"], "ab");
  EXPECT_EQ(record["completed_clean"], true);
  EXPECT_EQ(record["error_pressure"], "low");
  EXPECT_EQ(record["session_duration"], 0.375);
  EXPECT_TRUE(record["lesson_decision_receipt"].is_null());
  EXPECT_EQ(record["keystrokes"].size(), 2u);
  EXPECT_EQ(record["digraphs"][0]["digraph"], "ab");
  EXPECT_TRUE(record["session_quality"].is_object());
  EXPECT_EQ(dumps(f.event_details("completion_threshold_reached")),
            R"({"typed_length": 2, "target_length": 2, "exact_match": true})");

  // Two keys in 0.375 s: 64 words per minute, shown as the final speed.
  EXPECT_EQ(f.view.wpm_title, "Final WPM");
  // Two characters are 0.4 words; 0.375 s is 0.00625 minutes; 0.4 / 0.00625 = 64.
  EXPECT_EQ(f.view.coach[CoachLine::wpm], "64.0");
  EXPECT_NE(f.state().target_text, "ab");
  EXPECT_EQ(f.view.prompt, f.state().target_text);
  EXPECT_EQ(f.view.prompt_tags.substr(0, 2), "Y-");
  EXPECT_EQ(f.view.input, "");
  // After a successful save every capture log and time is reset for the new sentence.
  EXPECT_TRUE(f.capture().keystroke_log().empty());
  EXPECT_TRUE(f.capture().digraph_log().empty());
  EXPECT_TRUE(f.capture().press_times().empty());
  EXPECT_FALSE(f.capture().last_release_time());
  EXPECT_FALSE(f.capture().typing_start_time());
}

TEST(SessionComplete, AFailedAppendKeepsTheSentenceAndItsLogs) {
  TypingFixture f("ab");
  // A folder where the session file should be makes the append fail.
  std::filesystem::create_directory(f.dir / "typing_sessions.json");
  f.type("a", 1000.0);
  EXPECT_NO_THROW(f.type("b", 1000.25));  // reported in one box, not thrown at the key
  EXPECT_EQ(f.state().target_text, "ab");
  EXPECT_EQ(f.capture().keystroke_log().size(), 2u);
  // The target, the keystroke log and the typed input all survive, so a later key can complete and
  // save the same sentence.
  EXPECT_EQ(f.view.input, "ab");
}

}  // namespace
}  // namespace ks
