// The developers' feedback review: overview lines and the newest events' preview.
#include "records/feedback_review.hpp"

#include <gtest/gtest.h>

namespace ks {
namespace {

// Every event has a type, a message and a submitted flag. The user key is left out when the name
// is empty, and the review counts such events as Guest's.
Json event(const std::string& user, const std::string& type, const std::string& message) {
  Json e = {{"feedback_type", type}, {"message", message}, {"submitted", false}};
  if (!user.empty()) e["user"] = user;
  return e;
}

TEST(FeedbackReview, OverviewCountsTheProfileAndEveryEvent) {
  const std::vector<Json> events = {event("", "too_hard", "a"), event("Ana", "bug_report", "b"),
                                    event("Guest", "general", "c")};
  // Two of the three events count for Guest: the user-less one and its own. A null baseline prints
  // "Not completed".
  EXPECT_EQ(format_feedback_review_overview({{"session_count", 4}, {"baseline_wpm", nullptr}},
                                            events, "Guest"),
            "Current User: Guest\nSessions for this user: 4\nFeedback events for this user: 2\n"
            "Total feedback events saved: 3\nBaseline WPM: Not completed");
  EXPECT_EQ(
      format_feedback_review_overview({{"session_count", 0}, {"baseline_wpm", 41.5}}, {}, "Ana"),
      "Current User: Ana\nSessions for this user: 0\nFeedback events for this user: 0\n"
      "Total feedback events saved: 0\nBaseline WPM: 41.5");
}

TEST(FeedbackReview, PreviewShowsTheNewestEightOldestFirst) {
  std::vector<Json> events;
  // Odd i gives a user-less event and even i a Guest one, so all ten notes belong to Guest. Each
  // note is followed by another profile's event.
  for (int i = 1; i <= 10; ++i) {
    events.push_back(event(i % 2 ? "" : "Guest", "general", "note " + std::to_string(i)));
    events.push_back(event("Ana", "bug_report", "not mine"));
  }
  events.push_back({{"user", "Guest"}});  // no type, no note, no flag
  events.push_back(event("Guest", "too_easy", ""));
  const std::string rule(60, '-');
  std::string expected;
  // Guest has twelve events. The newest eight are notes 5 to 10 plus the two added last, printed
  // oldest first.
  for (int i = 5; i <= 10; ++i)
    expected +=
        "Type: general\nSubmitted: False\nMessage: note " + std::to_string(i) + "\n" + rule + "\n";
  // A missing type, flag and message print unknown, False and (No note). An empty message also
  // prints (No note).
  expected += "Type: unknown\nSubmitted: False\nMessage: (No note)\n" + rule + "\n";
  expected += "Type: too_easy\nSubmitted: False\nMessage: (No note)\n" + rule + "\n";
  EXPECT_EQ(format_feedback_review_preview(events, "Guest"), expected);
  // A profile with no events gets this fixed sentence instead of an empty string.
  EXPECT_EQ(format_feedback_review_preview(events, "Cy"),
            "No feedback events saved for the current user yet.");
  events[1]["submitted"] = true;
  // A submitted flag of true prints True.
  EXPECT_EQ(format_feedback_review_preview({events[1]}, "Ana"),
            "Type: bug_report\nSubmitted: True\nMessage: not mine\n" + rule + "\n");
}

}  // namespace
}  // namespace ks
