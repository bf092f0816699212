// Session completion.
#include <ostream>

#include "flow/app_controller.hpp"
#include "flow/colours.hpp"
#include "flow/session_completion.hpp"

namespace ks {

// A new SessionCompletion is built on this controller for each completed sentence.
void AppController::handle_session_complete() { SessionCompletion(*this).run(); }

void AppController::report_completion_save_failure(const std::string& error) {
  console_ << "Could not save the session: " << error << std::endl;
  // The console line and the status message appear on every failed save. The error dialog appears
  // only on the first failure, because the flag is never reset.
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
