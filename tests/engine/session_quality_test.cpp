/*
 * Checks analyze_current_session_quality on a clean, steady attempt and on variants that each
 * change one input. The variants cover an idle gap, speed bounds, a missing duration, error
 * pressure, an inexact or short completion, a leading backspace, an empty session and multibyte
 * text. Attempt holds the inputs. judge derives the error pressure with get_error_pressure from
 * its errors and clean flag, and then passes everything to the analyzer. The expected notes appear
 * in a fixed order, which the tests assert exactly.
 */
#include "engine/session_quality.hpp"

#include <gtest/gtest.h>

#include "engine/error_summary.hpp"
#include "testing/log_builders.hpp"

namespace ks {
namespace {

using testlogs::correction;
using testlogs::digraph;
using testlogs::error_event;
using testlogs::keystroke;

// A clean twelve-character sentence typed in three seconds, with steady flights.
struct Attempt {
  Json keystrokes = Json::array();
  Json digraphs = {digraph("he", 0.15), digraph("el", 0.15)};
  Json errors = Json::array();
  std::string target = "hello world!";
  std::string typed = "hello world!";
  bool clean = true;
  Json duration = 3.0;

  Attempt() {
    for (int i = 0; i < 12; ++i) {
      // Keys fall 0.25 s apart from t = 100 and each is held 0.1 s. Every flight is 0.15 except
      // the first, which has none.
      const double t = 100.0 + i * 0.25;
      keystrokes.push_back(keystroke("CHARACTER", t, t + 0.1, i == 0 ? Json(nullptr) : Json(0.15)));
    }
  }
  // The pressure is derived from the attempt's own errors, so changing errors or clean changes the
  // pressure too.
  Json judge() const { return judge_with(get_error_pressure(errors, clean)); }
  Json judge_with(const std::string& pressure) const {
    return analyze_current_session_quality({keystrokes, digraphs, errors, target}, typed, clean,
                                           duration, pressure);
  }
};

TEST(SessionQuality, CleanSteadySentenceIsGoodWithEveryUse) {
  // The estimate is 12 characters / 5 = 2.4 words in 3 s / 60 = 0.05 min, giving 48 WPM. The
  // longest gap is the 0.15 flight.
  EXPECT_EQ(
      dumps(Attempt().judge()),
      R"({"quality": "good", "meaningful_data_available": true, )"
      R"("primary_adaptation_usable": true, "completion_type": "exact_match", )"
      R"("possible_idle_pause": false, "idle_seconds_detected": 0, )"
      R"("longest_gap_seconds": 0.15, "estimated_wpm": 48.0, "target_length": 12, )"
      R"("typed_length": 12, "keystroke_count": 12, "digraph_count": 2, )"
      R"("error_event_count": 0, "unresolved_error_count": 0, )"
      R"("first_event_missing_press_time": false, "usable_for": {"tester_time_credit": true, )"
      R"("speed_trend": true, "adaptive_timing": true, "adaptive_error_patterns": true, )"
      R"("completion_outcome": true, "adaptive_lesson_choice": true}, "filters_needed": [], )"
      R"("quality_notes": []})");
}

TEST(SessionQuality, IdlePauseFromTenSecondsForcesReview) {
  Attempt a;
  // A 9.99 s gap is only the longest gap. The pause threshold starts at 10 s.
  a.keystrokes[5]["flight_time"] = 9.99;
  Json q = a.judge();
  EXPECT_EQ(q["quality"], "good");
  EXPECT_EQ(q["longest_gap_seconds"], 9.99);
  // At exactly 10 s, the gap counts as idle, which drops speed and adaptation use and forces
  // review.
  a.keystrokes[5]["flight_time"] = 10.0;
  q = a.judge();
  EXPECT_EQ(q["quality"], "review");
  EXPECT_EQ(q["possible_idle_pause"], true);
  EXPECT_EQ(dumps(q["idle_seconds_detected"]), "10.0");
  EXPECT_EQ(q["usable_for"]["speed_trend"], false);
  EXPECT_EQ(q["primary_adaptation_usable"], false);
  EXPECT_EQ(dumps(q["quality_notes"]), R"(["Long pause detected during the session."])");
  EXPECT_EQ(dumps(q["filters_needed"]), R"(["Ignore or downweight timing gaps over 10 seconds."])");
}

TEST(SessionQuality, SpeedBoundsRaiseNotesOnlyBeyondTheLimits) {
  struct Case {
    std::size_t typed_length;
    double duration;
    std::string note;  // empty: none expected
  };
  // 50 characters in 3.0 s give exactly 200 WPM, which raises no note, but 2.99 s is just over
  // 200. 10 characters in 24 s give exactly 5 WPM. 24.5 s falls below 5, but a low note needs at
  // least 10 typed characters.
  const std::vector<Case> cases = {
      {50, 3.0, ""},  {50, 2.99, "Estimated WPM was unusually high."},
      {10, 24.0, ""}, {10, 24.5, "Estimated WPM was unusually low for a completed typing attempt."},
      {9, 24.5, ""},
  };
  for (const auto& c : cases) {
    Attempt a;
    a.target = a.typed = std::string(c.typed_length, 'a');
    a.duration = c.duration;
    const Json q = a.judge();
    const Json expected = c.note.empty() ? Json::array() : Json::array({c.note});
    EXPECT_EQ(q["quality_notes"], expected) << c.typed_length << " in " << c.duration;
    // Speed trend use needs both no speed note and at least 10 typed characters.
    EXPECT_EQ(q["usable_for"]["speed_trend"], c.note.empty() && c.typed_length >= 10);
  }
}

// Without a valid duration the estimate is 0, so a long enough text is also too slow.
TEST(SessionQuality, MissingDurationCountsAsZeroSpeed) {
  const std::string invalid = "Session duration was missing or invalid.";
  const std::string too_slow = "Estimated WPM was unusually low for a completed typing attempt.";
  struct Case {
    std::size_t typed_length;
    Json duration;
    Json notes;
  };
  // A zero, negative or null duration gives 0 WPM. The too-slow note then follows only when at
  // least 10 characters are typed.
  const std::vector<Case> cases = {
      {12, 0.0, Json::array({invalid, too_slow})},
      {12, -3.0, Json::array({invalid, too_slow})},
      {12, nullptr, Json::array({invalid, too_slow})},
      {9, 0.0, Json::array({invalid})},
  };
  for (const auto& c : cases) {
    Attempt a;
    a.target = a.typed = std::string(c.typed_length, 'a');
    a.duration = c.duration;
    const Json q = a.judge();
    EXPECT_EQ(q["quality_notes"], c.notes) << c.typed_length << " in " << c.duration;
    // A zero estimate dumps as the integer "0".
    EXPECT_EQ(dumps(q["estimated_wpm"]), "0");
    EXPECT_EQ(q["usable_for"]["speed_trend"], false);
    EXPECT_EQ(q["primary_adaptation_usable"], false);
  }
}

TEST(SessionQuality, ExactMatchUnderHighPressureIsWatchAndStillUsable) {
  Attempt a;
  // Three error events give high pressure. An exact match under that pressure is rated watch but
  // stays usable.
  a.errors = {error_event(true, 0.5, 1), error_event(true, 0.5, 1), error_event(true, 0.5, 1)};
  const Json q = a.judge();
  EXPECT_EQ(q["quality"], "watch");
  EXPECT_EQ(q["primary_adaptation_usable"], true);
  EXPECT_EQ(dumps(q["quality_notes"]), R"(["Session had high error pressure."])");
}

TEST(SessionQuality, WrongLastCharacterWithOpenError) {
  Attempt a;
  a.typed = "hello world?";
  a.clean = false;
  // The last character differs but the length matches, which gives "length_reached_but_not_exact".
  // One open error is counted as unresolved, and the notes follow in the order asserted.
  a.errors = Json::array({error_event(false, nullptr, 0, true)});
  const Json q = a.judge();
  EXPECT_EQ(q["quality"], "review");
  EXPECT_EQ(q["completion_type"], "length_reached_but_not_exact");
  EXPECT_EQ(q["unresolved_error_count"], 1);
  EXPECT_EQ(q["primary_adaptation_usable"], false);
  EXPECT_EQ(dumps(q["quality_notes"]),
            R"(["Typed text reached target length but did not exactly match.", )"
            R"("1 unresolved error event(s) remained at session end.", )"
            R"("Session had high error pressure."])");
}

TEST(SessionQuality, ShortTypedTextIsIncomplete) {
  Attempt a;
  a.typed = "hello";
  a.clean = false;
  const Json q = a.judge();
  EXPECT_EQ(q["completion_type"], "incomplete");
  EXPECT_EQ(q["quality_notes"][0], "Session ended before typed text reached target length.");
}

TEST(SessionQuality, FirstEventBackspaceIsFlaggedAndAtBestWatch) {
  Attempt a;
  // A leading correction has no press time, so it is flagged with a filter note, and the best
  // rating left is watch.
  a.keystrokes.insert(a.keystrokes.begin(), correction(99.9));
  const Json q = a.judge();
  EXPECT_EQ(q["first_event_missing_press_time"], true);
  EXPECT_EQ(q["quality"], "watch");
  EXPECT_EQ(dumps(q["filters_needed"]),
            R"(["Ignore the first event for press-time based analysis."])");
}

TEST(SessionQuality, NothingRecordedIsPoor) {
  // With no keystrokes, digraphs, text or duration, the session is poor. Every missing input adds
  // its own note.
  Attempt a;
  a.keystrokes = Json::array();
  a.digraphs = Json::array();
  a.typed = "";
  a.clean = false;
  a.errors = Json::array({error_event(false, nullptr, 0, true)});
  a.duration = 0;
  const Json q = a.judge();
  EXPECT_EQ(q["quality"], "poor");
  EXPECT_EQ(q["meaningful_data_available"], false);
  EXPECT_EQ(q["usable_for"]["adaptive_error_patterns"], false);
  EXPECT_EQ(dumps(q["estimated_wpm"]), "0");
  EXPECT_EQ(dumps(q["longest_gap_seconds"]), "0");
  EXPECT_EQ(dumps(q["quality_notes"]),
            R"(["Session ended before typed text reached target length.", )"
            R"("No final typed text was recorded.", "Session duration was missing or invalid.", )"
            R"("No keystrokes were recorded.", "No digraph timing data was recorded.", )"
            R"("1 unresolved error event(s) remained at session end.", )"
            R"("Session had high error pressure."])");
}

TEST(SessionQuality, LengthsCountCodePoints) {
  Attempt a;
  // "über cafés" has 10 code points but takes 12 bytes in UTF-8, and both lengths report 10.
  a.target = a.typed = "\u00fcber caf\u00e9s";
  const Json q = a.judge();
  EXPECT_EQ(q["target_length"], 10);
  EXPECT_EQ(q["typed_length"], 10);
}

}  // namespace
}  // namespace ks
