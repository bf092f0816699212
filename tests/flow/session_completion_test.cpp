// Session completion through the release handler: records, events, texts and the run's
// learning state across sentences.
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <sstream>

#include "flow/texts/home_texts.hpp"
#include "support/files.hpp"
#include "support/text.hpp"
#include "typing_fixture.hpp"

namespace ks {
namespace {

using testing::TypingFixture;

std::vector<Json> records(const TypingFixture& f) {
  std::vector<Json> out;
  for (const std::string& line : read_lines(f.dir / "typing_sessions.json"))
    out.push_back(*loads(line));
  return out;
}

std::vector<std::string> event_types(const TypingFixture& f) {
  std::vector<std::string> out;
  for (const Json& e : f.app->load_debug_events()) out.push_back(e["event_type"]);
  return out;
}

TEST(SessionCompletion, FirstSentenceOfARun) {
  TypingFixture f("the cat");
  f.type_text("the cat", 1000.0);  // one key every 0.25 s, the last released at 1001.625

  const auto saved = records(f);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0]["session_signals"]["lesson_mode"], "general_practice");
  EXPECT_EQ(saved[0]["session_signals"]["weak_digraphs"].size(), 3u);
  EXPECT_TRUE(saved[0]["lesson_decision_receipt"].is_null());
  EXPECT_EQ(saved[0]["pattern_history"]["historical_session_count"], 0);

  const auto types = event_types(f);
  const std::vector<std::string> tail(types.end() - 4, types.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"completion_threshold_reached",
                                            "entered_handle_session_complete",
                                            "typing_session_saved", "next_lesson_displayed"}));
  std::vector<std::string> keys;
  const Json saved_details = f.event_details("typing_session_saved");
  for (const auto& item : saved_details.items()) keys.push_back(item.key());
  EXPECT_EQ(keys.size(), 16u);
  EXPECT_EQ(keys.front(), "completed_clean");
  EXPECT_EQ(keys.back(), "pattern_candidate_count");

  // 7 characters in 1.625 s.
  EXPECT_EQ(f.view.status_text.substr(0, 18), "Session Complete!\n");
  EXPECT_EQ(f.view.status_colour, "#4CAF50");
  EXPECT_EQ(f.view.detail,
            "Slowest transitions: ['th', 'he', 'the', 'ca', 'at']\n"
            "WPM Change: \u27A1\uFE0F 0 (No change)\nRecent WPM: 51.7");
  EXPECT_EQ(f.view.coach[CoachLine::wpm], "51.7");
  EXPECT_EQ(f.view.coach[CoachLine::pattern], "th, he, the");
  EXPECT_EQ(f.view.lesson_type.rfind("Lesson Type: General Practice (", 0), 0u);
  EXPECT_EQ(f.state().session_count, 1);
  EXPECT_EQ(f.learning().last_slowest.size(), 5u);
  EXPECT_EQ(f.state().profile_stats["Guest"]["completed_characters"], 7);
  EXPECT_TRUE(f.state().lesson_completed_this_run);
  const Json next = f.event_details("next_lesson_displayed");
  EXPECT_EQ(next["new_target_text"], f.state().target_text);
  EXPECT_EQ(next["lesson_type"], f.view.lesson_type);
  EXPECT_EQ(next["lesson_decision_receipt"], f.state().pending_lesson_decision_receipt);
  // The state saved as the next sentence shows still counts the finished sentence's keys;
  // the capture is empty for the new one.
  const Json last = f.app->load_last_known_state();
  EXPECT_EQ(last["reason"], "next_lesson_displayed");
  EXPECT_EQ(last["keystroke_count"], 7);
  EXPECT_TRUE(f.capture().keystroke_log().empty());
}

std::size_t error_boxes(const TypingFixture& f) {
  std::size_t n = 0;
  for (const std::string& call : f.window.calls) n += call.rfind("error ", 0) == 0;
  return n;
}

// A session file that cannot take the record (here a folder in its place, as a full
// disk would refuse it): one error box, the attempt kept, each further key tries again
// without a box, and the first write that works saves the record once.
TEST(SessionCompletion, AFailedSaveShowsOneBoxKeepsTheAttemptAndRetries) {
  TypingFixture f("ab");
  std::filesystem::create_directory(f.dir / "typing_sessions.json");
  f.type_text("ab", 1000.0);
  EXPECT_EQ(error_boxes(f), 1u);
  EXPECT_EQ(f.state().target_text, "ab");
  EXPECT_EQ(f.state().session_count, 0);
  f.type(" ", 1001.0);  // white space only: the stripped text still completes
  f.type(" ", 1002.0);
  EXPECT_EQ(error_boxes(f), 1u);
  EXPECT_EQ(f.state().target_text, "ab");

  std::filesystem::remove(f.dir / "typing_sessions.json");
  f.type(" ", 1003.0);
  ASSERT_EQ(records(f).size(), 1u);
  EXPECT_EQ(records(f)[0]["final_typed_text"], "ab");
  EXPECT_EQ(f.state().session_count, 1);
  EXPECT_NE(f.state().target_text, "ab");
  EXPECT_EQ(error_boxes(f), 1u);
}

TEST(SessionCompletion, TheNextRecordCarriesTheReceiptAndTrendsMoveMastery) {
  TypingFixture f("the cat");
  f.type_text("the cat", 1000.0);
  const Json receipt = f.state().pending_lesson_decision_receipt;
  ASSERT_TRUE(receipt.is_object());
  f.state().target_text = "the cat";  // the same pairs again, faster
  f.view.set_prompt_text("the cat");
  f.type_text("the cat", 1010.0, 0.125);

  const auto saved = records(f);
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[1]["lesson_decision_receipt"], receipt);
  EXPECT_EQ(f.state().session_count, 2);
  EXPECT_EQ(f.learning().digraph_mastery.at("th"), 1.0);  // improving
  EXPECT_EQ(f.view.detail.substr(f.view.detail.find("WPM Change")),
            "WPM Change: \u2B06\uFE0F +44.31 (Improving!)\nRecent WPM: 51.7, 96.0");
  EXPECT_TRUE(f.capture().keystroke_log().empty());
}

TEST(SessionCompletion, AWrongLastCharacterStillSavesAnUnresolvedRecord) {
  TypingFixture f("ab");
  f.type_text("ax", 1000.0);
  const auto saved = records(f);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0]["completed_clean"], false);
  EXPECT_EQ(saved[0]["session_quality"]["completion_type"], "length_reached_but_not_exact");
  EXPECT_EQ(saved[0]["error_events"][0]["ended_session_unresolved"], true);
  EXPECT_EQ(f.view.detail.substr(0, 24), "Slowest transitions: []\n");
  EXPECT_EQ(f.view.coach[CoachLine::pattern], "Typing rhythm.");
}

TEST(SessionCompletion, TooRepetitiveFeedbackGivesAFreshSentenceOnce) {
  TypingFixture f("the cat");
  f.state().last_quick_feedback = "too_repetitive";
  f.type_text("the cat", 1000.0);
  EXPECT_EQ(f.view.lesson_type, "Lesson Type: Fresh General Practice");
  EXPECT_NE(f.state().target_text, "the cat");
  EXPECT_FALSE(f.state().last_quick_feedback);
}

TEST(SessionCompletion, SpeedHistoryKeepsFiveAndAnUnmeasurableSpeedShowsAsZero) {
  TypingFixture f("ab");
  LearningState& learned = StateSeam::learning(*f.app);
  for (int i = 0; i < 5; ++i) learned.wpm_history.push_back(Json(10.0 + i));
  learned.baseline_wpm = 10.0;
  // A clock set back between press and release leaves no measurable duration.
  f.type("a", 1000.0, -0.5);
  f.type("b", 1000.25, -0.5);
  ASSERT_EQ(f.learning().wpm_history.size(), 5u);
  EXPECT_EQ(f.learning().wpm_history.front(), 11.0);
  EXPECT_EQ(f.view.coach[CoachLine::wpm], "0");
  EXPECT_EQ(f.view.detail.substr(f.view.detail.find("WPM Change")),
            "WPM Change: \u2B07\uFE0F -10.0 (Slower)\nRecent WPM: 11.0, 12.0, 13.0, 14.0, 0");
}

// A history long enough for the read-ahead to show its progress: one Guest record, then
// another profile's records up to the threshold.
std::uintmax_t write_long_history(const TypingFixture& f) {
  const std::string other = "{\"user\": \"Other\", \"pad\": \"" + std::string(4000, 'x') + "\"}\n";
  std::string text = "{\"user\": \"Guest\"}\n";
  while (text.size() < HISTORY_READ_SHOWN_FROM_BYTES) text += other;
  f.dir.write("typing_sessions.json", text);
  return text.size();
}

// The records appended after the first `from` bytes of the session file.
std::vector<Json> records_after(const TypingFixture& f, std::uintmax_t from) {
  std::ifstream in(f.dir / "typing_sessions.json", std::ios::binary);
  in.seekg(static_cast<std::streamoff>(from));
  std::vector<Json> out;
  for (std::string line; std::getline(in, line);) out.push_back(*loads(line));
  return out;
}

// A read-ahead that has reached a quarter of its reading and stays there until released
// (or stopped).
class HeldReadAhead {
 public:
  explicit HeldReadAhead(AppController& app) : app_(app) {
    app.sessions().SessionStore::start_background_read(
        [this](SessionStore& s, std::stop_token stop) {
          s.begin_read_ahead_step(1, 4);
          begun_ = true;
          begun_.notify_one();
          std::unique_lock lock(mutex_);
          released_.wait(lock, stop, [this] { return release_; });
        });
    begun_.wait(false);
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
  }
  ~HeldReadAhead() {
    release();
    app_.wait_for_session_file_reads();
  }

 private:
  AppController& app_;
  std::atomic<bool> begun_ = false;
  std::mutex mutex_;
  std::condition_variable_any released_;
  bool release_ = false;
};

// A sentence finished while the read-ahead reads a long history waits for it on the
// timer: the keys stay as captured, later keys are ignored, and the record saved once the
// reading ends is byte for byte the one an immediate completion saves.
TEST(SessionCompletion, ASentenceFinishedWhileALongHistoryIsReadWaitsForItAndSavesTheSameRecord) {
  TypingFixture direct("the cat");
  const auto length = write_long_history(direct);
  direct.type_text("the cat", 1000.0);
  const auto expected = records_after(direct, length);
  ASSERT_EQ(expected.size(), 1u);

  TypingFixture f("the cat");
  ASSERT_EQ(write_long_history(f), length);
  ClockTimers timers(f.clock);
  f.app->attach_timers(timers);
  HeldReadAhead reading(*f.app);
  f.type_text("the cat", 1000.0);
  EXPECT_TRUE(f.app->completion_held());
  EXPECT_EQ(f.view.status_text, "Reading your practice history\u2026 25%");
  EXPECT_FALSE(f.view.input_enabled);
  EXPECT_EQ(std::filesystem::file_size(f.dir / "typing_sessions.json"), length);
  EXPECT_EQ(f.state().session_count, 0);

  f.type("x", 1005.0);  // ignored: no key of it is captured
  EXPECT_EQ(f.capture().keystroke_log().size(), 7u);
  f.clock.set(1006.0);
  timers.run_due();  // still reading
  EXPECT_TRUE(f.app->completion_held());
  EXPECT_EQ(std::filesystem::file_size(f.dir / "typing_sessions.json"), length);

  reading.release();
  f.app->wait_for_session_file_reads();
  f.clock.set(1007.0);
  timers.run_due();
  EXPECT_FALSE(f.app->completion_held());
  EXPECT_TRUE(f.view.input_enabled);
  EXPECT_EQ(f.view.input, "");
  EXPECT_EQ(records_after(f, length), expected);
  EXPECT_EQ(f.state().session_count, 1);
  EXPECT_EQ(f.state().target_text, direct.state().target_text);
  EXPECT_EQ(f.view.status_text, direct.view.status_text);
  EXPECT_EQ(timers.pending(), 0u);
}

// Closing the window, or changing the profile, while a sentence is held saves it first,
// under the profile it was typed in.
TEST(SessionCompletion, AHeldSentenceIsSavedBeforeTheWindowClosesOrTheProfileChanges) {
  for (const bool close : {true, false}) {
    SCOPED_TRACE(close ? "close" : "profile");
    TypingFixture f("ab");
    const auto length = write_long_history(f);
    HeldReadAhead reading(*f.app);
    f.type_text("ab", 1000.0);
    ASSERT_TRUE(f.app->completion_held());
    reading.release();
    if (close)
      f.app->handle_app_close();
    else
      f.app->update_current_user("Ada");
    EXPECT_FALSE(f.app->completion_held());
    const auto saved = records_after(f, length);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]["user"], "Guest");
    EXPECT_EQ(saved[0]["final_typed_text"], "ab");
  }
}

// Without a read-ahead under way, or with one on a short history, completion runs at
// once as it always has.
TEST(SessionCompletion, ACompletionIsNotHeldWithoutAReadAheadOrOnAShortHistory) {
  for (const bool long_history : {true, false}) {
    SCOPED_TRACE(long_history ? "long history, no read-ahead" : "short history, read-ahead");
    TypingFixture f("ab");
    std::uintmax_t length = 0;
    std::optional<HeldReadAhead> reading;
    if (long_history) {
      length = write_long_history(f);
    } else {
      f.dir.write("typing_sessions.json", "{\"user\": \"Guest\"}\n");
      length = std::filesystem::file_size(f.dir / "typing_sessions.json");
      reading.emplace(*f.app);
    }
    f.type_text("ab", 1000.0);
    EXPECT_FALSE(f.app->completion_held());
    EXPECT_EQ(records_after(f, length).size(), 1u);
    EXPECT_EQ(f.view.status_text.substr(0, 18), "Session Complete!\n");
    if (reading) reading->release();
  }
}

// Sends std::cout to a string while alive.
class StdoutCapture {
 public:
  StdoutCapture() : old_(std::cout.rdbuf(text_.rdbuf())) {}
  ~StdoutCapture() { std::cout.rdbuf(old_); }
  std::string text() const { return text_.str(); }

 private:
  std::ostringstream text_;
  std::streambuf* old_;
};

TEST(SessionCompletion, ConsoleLinesGoToTheControllersStreamAndNoneToStdout) {
  StdoutCapture stdout_text;
  TypingFixture f("abc");
  f.type("a", 1000.0);
  f.type("x", 1000.25);
  f.backspace(1000.5);
  f.type("b", 1000.75);
  f.type("c", 1001.0);
  const std::string text = f.console.text();
  const auto entered = text.find("ENTERED handle_session_complete\n");
  ASSERT_NE(entered, std::string::npos) << text;
  EXPECT_NE(text.find("\nSESSION STATISTICS\n------------------\nCharacters typed: 5\n"
                      "Errors corrected: 1\n",
                      entered),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\nTop Slowest Digraphs:\n", entered), std::string::npos) << text;
  EXPECT_NE(text.find("CHOSEN DIFFICULTY: "), std::string::npos) << text;
  EXPECT_EQ(stdout_text.text(), "");
}

}  // namespace
}  // namespace ks
