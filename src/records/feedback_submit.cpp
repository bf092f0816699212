/*
 * Handles the two feedback buttons: each saves an event and returns the form the screen should
 * show. Quick feedback runs the app's hooks before the save, so the choice is recorded in the app
 * even when the save then fails. General feedback refuses an empty note and clears the box only
 * after a successful save.
 */
#include "records/feedback_submit.hpp"

#include "support/text.hpp"

namespace ks {

FeedbackForm submit_quick_feedback(const FeedbackContext& context, const QuickFeedbackHooks& hooks,
                                   const std::string& feedback_type, FeedbackForm form) {
  // Each hook is optional; an empty std::function is skipped rather than called.
  if (hooks.set_last_quick_feedback) hooks.set_last_quick_feedback(feedback_type);
  if (hooks.record_quick_feedback_for_current_user)
    hooks.record_quick_feedback_for_current_user(feedback_type);
  // Without a note box the message is empty. Otherwise the note is saved with its surrounding
  // white space stripped.
  const std::string message = form.note ? strip(*form.note) : std::string();
  if (const auto failure =
          save_feedback_event(context, feedback_type, message, "lesson_feedback")) {
    form.status = "Feedback could not be saved: " + *failure;
    return form;
  }
  form.status = "Feedback saved: " + readable_feedback_type(feedback_type) +
                ".\nThe next lesson will be adjusted.";
  return form;
}

FeedbackForm submit_general_feedback(const FeedbackContext& context,
                                     const std::string& feedback_type, FeedbackForm form) {
  const std::string message = form.note ? strip(*form.note) : std::string();
  // A note made only of white space strips to empty and is refused too.
  if (message.empty()) {
    form.status = "Please type a short note first.";
    return form;
  }
  if (const auto failure =
          save_feedback_event(context, feedback_type, message, "general_feedback")) {
    form.status = readable_feedback_type(feedback_type) + " could not be saved: " + *failure +
                  "\nYour note is still in the box, so you can try again.";
    return form;
  }
  form.status = readable_feedback_type(feedback_type) +
                " saved locally. Thank you!\n"
                "To upload locally saved feedback, go to My Data -> Submit Test Data.";
  // The box is cleared only after the save succeeded, so a failed save keeps the text for another
  // try.
  form.note = "";
  return form;
}

}  // namespace ks
