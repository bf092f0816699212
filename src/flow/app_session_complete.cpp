// Session completion and the hand-over point of the baseline check.
#include "flow/app_controller.hpp"
#include "flow/session_completion.hpp"

namespace ks {

void AppController::handle_session_complete() { SessionCompletion(*this).run(); }

// The baseline check takes each of its prompts over here once the record is saved. Until
// that flow exists no check is ever running, so nothing reaches this point.
void AppController::handle_baseline_complete(const Json& /*statistics*/) {}

}  // namespace ks
