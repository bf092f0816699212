#pragma once
// The feedback buttons: quick feedback from the lesson's feedback screen and
// general notes or bug reports from the feedback screen. Screens pass their
// status line and note box as text and show what comes back.
#include <functional>
#include <optional>
#include <string>

#include "records/feedback_events.hpp"

namespace ks {

struct FeedbackForm {
  std::string status;               // the status label's text
  std::optional<std::string> note;  // the note box's text; nullopt when there is no note box
};

// What quick feedback changes in the app besides the log.
struct QuickFeedbackHooks {
  std::function<void(const std::string& feedback_type)> set_last_quick_feedback;
  // Counts the choice in the profile's stats record and saves the settings.
  std::function<void(const std::string& feedback_type)> record_quick_feedback_for_current_user;
};

// Never refused; the note box keeps its text. A note that could not be saved is
// reported as such in the status, never as saved.
FeedbackForm submit_quick_feedback(const FeedbackContext& context, const QuickFeedbackHooks& hooks,
                                   const std::string& feedback_type, FeedbackForm form);

// Refuses an empty note; on success empties the note box. A note that could not be
// saved stays in the box and the status says why.
FeedbackForm submit_general_feedback(const FeedbackContext& context,
                                     const std::string& feedback_type, FeedbackForm form);

}  // namespace ks
