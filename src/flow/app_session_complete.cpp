// Session completion.
#include "flow/app_controller.hpp"
#include "flow/session_completion.hpp"

namespace ks {

void AppController::handle_session_complete() { SessionCompletion(*this).run(); }

}  // namespace ks
