/*
 * Resets a sentence's capture: the logs, pending presses, error latencies, active error and last
 * release time.
 */
#include "flow/app_state.hpp"

namespace ks {

void AppState::clear_capture_state() {
  keystroke_log.clear();
  digraph_log.clear();
  press_times.clear();
  error_latencies.clear();
  error_events.clear();
  active_error.reset();
  last_release_time.reset();
}

}  // namespace ks
