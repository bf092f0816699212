/*
 * Checks the feedback log. save_feedback_event appends one JSON line per event in a fixed key
 * order. The two submit paths check and trim the note, save it, report a status and decide what
 * stays in the note box. Load and count read the log back and skip lines they cannot use. The
 * fixture supplies a fixed clock, a captured console and hooks that record the quick-feedback
 * callbacks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "records/feedback_events.hpp"
#include "records/feedback_submit.hpp"
#include "testing/console_capture.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

class FeedbackTest : public ::testing::Test {
 protected:
  // Every context carries the lesson's target text and type, but only lesson feedback writes them
  // into the event.
  FeedbackContext context() {
    return {dir.path(), "Ana", clock, "The quick brown fox.", "Lesson type: Pattern focus",
            console};
  }
  // The raw file is split on newlines so the tests can compare exact lines, spacing included.
  std::vector<std::string> log_lines() const {
    std::vector<std::string> lines;
    std::istringstream in(dir.read("feedback_log.json"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  testing::TempDir dir;
  testing::ConsoleCapture console;
  FakeClock clock{1'700'000'000.5};
  std::vector<std::string> calls;
  // Each hook appends its name and argument to calls, which lets tests check how often and in what
  // order they ran.
  QuickFeedbackHooks hooks{
      [this](const std::string& t) { calls.push_back("last=" + t); },
      [this](const std::string& t) { calls.push_back("count=" + t); },
  };
};

TEST(ReadableFeedbackType, EveryType) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"too_hard", "Too Hard"},
      {"too_easy", "Too Easy"},
      {"too_repetitive", "Too Repetitive"},
      {"uncomfortable", "Uncomfortable"},
      {"fatigue", "Fatigue"},
      {"not_relevant", "Not Relevant"},
      {"bug_report", "Bug Report"},
      {"general_feedback", "General Feedback"},
  };
  for (const auto& [type, readable] : cases) EXPECT_EQ(readable_feedback_type(type), readable);
}

TEST_F(FeedbackTest, EventsKeepKeyOrderAndLessonFieldsOnlyForLessonFeedback) {
  // save_feedback_event stores the message as given, spaces included; trimming belongs to the
  // submit functions. Without a source argument, the event is lesson feedback.
  save_feedback_event(context(), "too_hard", "  hard \u00e9  ");
  save_feedback_event(context(), "bug_report", "crash", "general_feedback");
  const auto lines = log_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(
      lines[0],
      R"({"timestamp": 1700000000.5, "user": "Ana", "source": "lesson_feedback", )"
      R"("feedback_type": "too_hard", "message": "  hard \u00e9  ", "submitted": false, )"
      R"("target_text": "The quick brown fox.", "lesson_type": "Lesson type: Pattern focus"})");
  // With the general_feedback source, target_text and lesson_type are left out.
  EXPECT_EQ(lines[1], R"({"timestamp": 1700000000.5, "user": "Ana", "source": "general_feedback", )"
                      R"("feedback_type": "bug_report", "message": "crash", "submitted": false})");
}

TEST_F(FeedbackTest, FailedAppendIsPrintedAndNotThrown) {
  // A folder in place of the log file makes the append fail; the failure is printed, not thrown.
  std::filesystem::create_directory(feedback_log_file(dir.path()));
  EXPECT_NO_THROW(save_feedback_event(context(), "too_easy"));
  EXPECT_EQ(console.text().rfind("Could not save feedback event: ", 0), 0u) << console.text();
}

// A log that cannot be written (here a folder in its place; a full disk or a read-only
// folder alike): the status says so, never "saved", and the note stays in the box.
TEST_F(FeedbackTest, ANoteThatCannotBeSavedIsNeverReportedSaved) {
  std::filesystem::create_directory(feedback_log_file(dir.path()));
  // why is the errno text with the log's full path, and both statuses quote it.
  const std::string why =
      "[Errno 21] Is a directory: '" + feedback_log_file(dir.path()).string() + "'";
  const struct {
    std::function<FeedbackForm()> submit;
    std::string status;
  } cases[] = {
      {[&] {
         return submit_general_feedback(context(), "bug_report", {"", " The menu froze."});
       },
       "Bug Report could not be saved: " + why +
           "\nYour note is still in the box, so you can try again."},
      {[&] {
         return submit_quick_feedback(context(), hooks, "too_hard", {"", " The menu froze."});
       },
       "Feedback could not be saved: " + why},
  };
  // Both submit paths keep the note exactly as typed, leading space included, so it can be
  // submitted again.
  for (const auto& c : cases) {
    const FeedbackForm form = c.submit();
    EXPECT_EQ(form.status, c.status);
    EXPECT_EQ(form.note, " The menu froze.");
  }
  // The failed save leaves the folder where it was.
  EXPECT_TRUE(std::filesystem::is_directory(feedback_log_file(dir.path())));
}

TEST_F(FeedbackTest, LoadAndCountSkipDamagedLinesAndTreatMissingUserAsGuest) {
  EXPECT_TRUE(load_feedback_events(dir.path(), testing::quiet_console()).empty());
  EXPECT_EQ(count_feedback_events_for_current_user(dir.path(), "Guest", testing::quiet_console()),
            0u);
  // Of these seven lines, the blank one, the whitespace one, "not json" and the bare number 7 are
  // dropped, leaving three objects. The CRLF ending is accepted.
  dir.write(
      "feedback_log.json",
      "{\"user\": \"Ana\", \"n\": 1}\n\n  \nnot json\n7\n{\"n\": 2}\r\n{\"user\": \"Guest\"}\n");
  const auto events = load_feedback_events(dir.path(), testing::quiet_console());
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1]["n"], 2);
  // Guest counts 2: the event without a user and the Guest event itself.
  EXPECT_EQ(count_feedback_events_for_current_user(dir.path(), "Guest", testing::quiet_console()),
            2u);
  EXPECT_EQ(count_feedback_events_for_current_user(dir.path(), "Ana", testing::quiet_console()),
            1u);
}

TEST_F(FeedbackTest, UnreadableLogReadsAsNoEvents) {
  std::filesystem::create_directory(feedback_log_file(dir.path()));
  // The read failure is printed once to the shared console, and both calls return as if the log
  // were empty.
  const auto events = load_feedback_events(dir.path(), console);
  const auto count = count_feedback_events_for_current_user(dir.path(), "Guest", console);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(console.text().rfind("Could not read feedback_log.json: ", 0), 0u) << console.text();
}

TEST_F(FeedbackTest, QuickFeedbackWithoutNoteBoxOrWithBlanks) {
  // Having no note box (nullopt) and having a note of blanks both save an empty message.
  for (const std::optional<std::string>& note :
       {std::optional<std::string>(), std::optional<std::string>(" \t\n ")}) {
    const FeedbackForm form = submit_quick_feedback(context(), hooks, "fatigue", {"", note});
    EXPECT_EQ(form.status, "Feedback saved: Fatigue.\nThe next lesson will be adjusted.");
    EXPECT_EQ(form.note, note) << "the note box keeps its text";
  }
  const auto events = load_feedback_events(dir.path(), testing::quiet_console());
  ASSERT_EQ(events.size(), 2u);
  for (const Json& e : events) {
    EXPECT_EQ(e["message"], "");
    EXPECT_EQ(e["feedback_type"], "fatigue");
    EXPECT_EQ(e["target_text"], "The quick brown fox.");
    EXPECT_EQ(e["lesson_type"], "Lesson type: Pattern focus");
  }
  // Each save calls the last-type hook and then the count hook, so two saves make four calls.
  EXPECT_EQ(calls, (std::vector<std::string>{"last=fatigue", "count=fatigue", "last=fatigue",
                                             "count=fatigue"}));
}

TEST_F(FeedbackTest, QuickFeedbackNoteIsTrimmed) {
  submit_quick_feedback(context(), hooks, "too_easy", {"", "  too slow \n"});
  // The quick-feedback note is saved trimmed.
  EXPECT_EQ(load_feedback_events(dir.path(), testing::quiet_console())[0]["message"], "too slow");
}

TEST_F(FeedbackTest, GeneralNoteOfBlanksIsRefusedAndNothingSaved) {
  // A note of blanks is refused before anything is written, and the note box keeps what was typed.
  const FeedbackForm form = submit_general_feedback(context(), "general_feedback", {"old", "   "});
  EXPECT_EQ(form.status, "Please type a short note first.");
  EXPECT_EQ(form.note, "   ");
  EXPECT_FALSE(std::filesystem::exists(feedback_log_file(dir.path())));
}

TEST_F(FeedbackTest, BugReportIsSavedAndTheNoteBoxEmptied) {
  const FeedbackForm form =
      submit_general_feedback(context(), "bug_report", {"", "\n The menu froze. \n"});
  EXPECT_EQ(form.status,
            "Bug Report saved locally. Thank you!\n"
            "To upload locally saved feedback, go to My Data -> Submit Test Data.");
  EXPECT_EQ(form.note, "");
  const auto events = load_feedback_events(dir.path(), testing::quiet_console());
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["message"], "The menu froze.");
  EXPECT_EQ(events[0]["source"], "general_feedback");
  EXPECT_FALSE(events[0].contains("target_text"));
}

}  // namespace
}  // namespace ks
