// Live remarks from the rhythm of the latest keys, their throttle and their log.
#include "flow/rules/live_coaching.hpp"

#include <gtest/gtest.h>

#include "typing_fixture.hpp"

namespace ks {
namespace {

using testing::TypingFixture;

using Flight = std::optional<double>;
// A missing flight time, as on the first key of a run; it counts as an entry but not as a flight.
constexpr Flight none = std::nullopt;

// Builds one CHARACTER entry per listed flight with every other field left at its default, so the
// list length is the entry count the builder sees.
std::vector<KeystrokeEntry> log_with(const std::vector<Flight>& flights) {
  std::vector<KeystrokeEntry> log;
  for (const Flight& f : flights) log.push_back({.event_type = "CHARACTER", .flight_time = f});
  return log;
}

// Each case falls short of one bar: seven entries; eight entries with only two flights, both at
// the start; five flights; eight flights that are all zero.
TEST(LiveFeedbackEvent, NeedsEightEntriesSixFlightsAndRecentOnes) {
  EXPECT_FALSE(build_live_feedback_event(log_with({none, .2, .2, .2, .2, .2, .2})));
  EXPECT_FALSE(build_live_feedback_event(log_with({.2, .2, none, none, none, none, none, none})));
  EXPECT_FALSE(build_live_feedback_event(log_with({none, none, none, .2, .2, .2, .2, .2})));
  EXPECT_FALSE(build_live_feedback_event(log_with({0, 0, 0, 0, 0, 0, 0, 0})));
}

// The signal comes from the latest flights against the mean of all of them. For example, the
// second case has twelve flights of 0.1 and six of 0.5, so the overall mean is 4.2 / 18, about
// 0.233, and the recent 0.5 reads as a slowdown. Equal flights give stable_rhythm.
TEST(LiveFeedbackEvent, RecentAgainstOverallMean) {
  const struct {
    std::vector<Flight> flights;
    std::string signal;
  } cases[] = {
      {{1.0, 1.0, .2, .2, .2, .2, .2, .2}, "recent_smooth_rhythm"},  // 0.2 < 0.7 x 0.4
      {{.1, .1, .1, .1, .1, .1, .1, .1, .1, .1, .1, .1, .5, .5, .5, .5, .5, .5}, "recent_slowdown"},
      {{.2, .2, .2, .2, .2, .2, .2, .2}, "stable_rhythm"},
  };
  for (const auto& c : cases) {
    const auto event = build_live_feedback_event(log_with(c.flights));
    ASSERT_TRUE(event);
    EXPECT_EQ(event->signal, c.signal);
  }
  // The slowdown case is built again to check the remark's text, panel line, colour and priority,
  // not only its signal.
  const auto caution = build_live_feedback_event(log_with(cases[1].flights));
  EXPECT_EQ(caution->text, "Ease into the next keys. KeyStave is watching your rhythm.");
  EXPECT_EQ(caution->panel_status, "Rhythm shifted.");
  EXPECT_EQ(caution->color, "#FFD54F");
  EXPECT_EQ(caution->priority, 2);
}

// Fields are given in order: text, panel status, category, signal, colour, priority. The throttle
// compares the category and text of these three remarks.
const LiveFeedbackEvent kSteady{"Steady rhythm. Keep typing naturally.",
                                "Steady rhythm.",
                                "steady",
                                "stable_rhythm",
                                "#87CEEB",
                                0};
const LiveFeedbackEvent kCaution{"Ease into the next keys. KeyStave is watching your rhythm.",
                                 "Rhythm shifted.",
                                 "caution",
                                 "recent_slowdown",
                                 "#FFD54F",
                                 2};
const LiveFeedbackEvent kGood{"Good rhythm. Keep using the pace that feels comfortable.",
                              "Good rhythm.",
                              "positive",
                              "recent_smooth_rhythm",
                              "#4CAF50",
                              1};

// Traced times: 106 is 6 s after 100 and is refused. 109 is 9 s after and is shown. 116.5 is 7.5 s
// after 109 and is refused. 117 is exactly 8 s after and is shown, so the limit is inclusive. An
// empty event is never shown.
TEST(LiveFeedbackThrottle, FirstAtOnceChangesAfterEightSecondsNeverTheSameTwice) {
  LiveCoachingThrottle s;
  EXPECT_FALSE(should_show_live_feedback_event(LiveFeedbackEvent{}, s, 100));
  EXPECT_TRUE(should_show_live_feedback_event(kSteady, s, 100));
  EXPECT_EQ(s.last_visible_coaching_time, 100);
  EXPECT_FALSE(should_show_live_feedback_event(kCaution, s, 106));  // change needs 8 s
  EXPECT_FALSE(should_show_live_feedback_event(kSteady, s, 1000));  // same text, no limit
  EXPECT_TRUE(should_show_live_feedback_event(kCaution, s, 109));
  EXPECT_EQ(s.last_visible_coaching_signal, "recent_slowdown");
  EXPECT_FALSE(should_show_live_feedback_event(kGood, s, 116.5));  // other category, < 8 s
  EXPECT_TRUE(should_show_live_feedback_event(kSteady, s, 117));   // steady again after caution

  // Same signal with new text: refused for 12 s.
  LiveFeedbackEvent other = kSteady;
  // Same signal and category as the steady remark shown at 117 but different text. At 128.9 it is
  // 11.9 s later and refused; at 129 it is exactly 12 s later and shown.
  other.text = "Another steady remark.";
  EXPECT_FALSE(should_show_live_feedback_event(other, s, 128.9));
  EXPECT_TRUE(should_show_live_feedback_event(other, s, 129));
}

// start_sentence clears the visible and logged message and the logged anchor but keeps the time
// limits. So the same steady text, one second after it was shown, passes at once.
TEST(LiveFeedbackThrottle, ANewSentenceMakesTheNextRemarkEligibleAtOnce) {
  LiveCoachingThrottle s;
  ASSERT_TRUE(should_show_live_feedback_event(kSteady, s, 100));
  s.last_logged_coaching_message = kSteady.text;
  s.last_logged_coaching_anchor = 3;
  s.start_sentence();
  EXPECT_EQ(s.last_visible_coaching_message, "");
  EXPECT_FALSE(s.last_logged_coaching_message);
  EXPECT_FALSE(s.last_logged_coaching_anchor);
  EXPECT_EQ(s.live_coaching_change_seconds, 8);  // the limits stay
  EXPECT_TRUE(should_show_live_feedback_event(kSteady, s, 101));
}

TEST(CoachingLog, OnePerMessageAndPositionAnchoredAtTheTargetsLength) {
  TypingFixture f("abc");
  AppLiveCoach coach(*f.app);
  f.view.lesson_type = "Lesson Type: Movement (Easy)";
  // Blanks around the typed text are stripped before logging, so the entry records "ab", two of
  // three characters.
  f.view.input = " ab ";
  coach.log_coaching_message_shown("Hi", "live_feedback_timer", "mid_lesson_steady");
  coach.log_coaching_message_shown("Hi", "live_feedback_timer", "mid_lesson_steady");
  // An empty message logs nothing. The repeat of "Hi" at the same typed text is also dropped.
  coach.log_coaching_message_shown("");
  f.view.input = "abcd";
  // The typed text changed, so "Hi" is logged once more, and its repeat is dropped.
  coach.log_coaching_message_shown("Hi");
  coach.log_coaching_message_shown("Hi");
  std::vector<Json> shown;
  for (const Json& e : f.app->load_debug_events())
    if (e["event_type"] == "coaching_message_shown") shown.push_back(e["details"]);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(dumps(shown[0]), dumps(Json{{"message", "Hi"},
                                        {"source", "live_feedback_timer"},
                                        {"category", "mid_lesson_steady"},
                                        {"current_lesson_id", f.state().current_lesson_id},
                                        {"session_number_estimate", 1},
                                        {"target_text", "abc"},
                                        {"typed_text_so_far", "ab"},
                                        {"typed_length_at_display", 2},
                                        {"target_length", 3},
                                        {"completed_part", "ab"},
                                        {"remaining_part", "c"},
                                        {"lesson_type", "Lesson Type: Movement (Easy)"}}));
  // Without a source or category the entry falls back to "unknown" and "live_feedback".
  EXPECT_EQ(shown[1]["source"], "unknown");
  EXPECT_EQ(shown[1]["category"], "live_feedback");
  EXPECT_EQ(shown[1]["typed_text_so_far"], "abcd");
  // Four typed characters on a three-letter target: the position is capped at the target's length,
  // which leaves nothing remaining.
  EXPECT_EQ(shown[1]["typed_length_at_display"], 3);
  EXPECT_EQ(shown[1]["remaining_part"], "");
}

}  // namespace
}  // namespace ks
