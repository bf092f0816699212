// Session completion.
#include <ostream>

#include "flow/controller/app_controller.hpp"
#include "flow/controller/session_completion.hpp"
#include "flow/texts/colours.hpp"

namespace ks {

// Completion works on a copy of what the run has learned, so a completion that throws
// part-way leaves the run's learning as it was.
void AppController::handle_session_complete() {
  SessionCompletion completion(*this);
  learning_ = completion.run(learning_);
  if (completion.baseline_statistics()) handle_baseline_complete(*completion.baseline_statistics());
}

void AppController::report_completion_save_failure(const std::string& error) {
  console_ << "Could not save the session: " << error << std::endl;
  if (view_)
    view_->set_status("Could not save this sentence. It is kept; the next key tries again.",
                      kMarkWrong);
  if (completion_save_failure_shown_) return;
  completion_save_failure_shown_ = true;
  window_.show_error("KeyStave could not save",
                     "KeyStave could not save this sentence:\n" + error +
                         "\n\nWhat you typed is kept. KeyStave tries again at your next key.");
}

}  // namespace ks
