// What the developer screens show: saved feedback, local submission packages and the
// beta self-test, each read from the data folder when asked.
#include "core/resources.hpp"
#include "flow/controller/app_controller.hpp"
#include "records/beta_self_test.hpp"
#include "records/feedback_events.hpp"
#include "records/feedback_review.hpp"
#include "records/submission_review.hpp"

namespace ks {

// Reads the feedback events from the data folder again on each call, alongside the current
// profile's summary; nothing is kept between calls.
std::string AppController::feedback_review_overview_text() const {
  return format_feedback_review_overview(current_profile_summary(),
                                         load_feedback_events(state_.data_folder, console_),
                                         state_.current_user);
}

std::string AppController::feedback_review_preview_text() const {
  return format_feedback_review_preview(load_feedback_events(state_.data_folder, console_),
                                        state_.current_user);
}

std::string AppController::submission_package_review_text() const {
  return format_local_submission_package_review(
      load_local_submission_packages(state_.data_folder, console_));
}

BetaSelfTestSources AppController::self_test_sources() {
  return {.data_folder = state_.data_folder,
          .current_user = state_.current_user,
          .profile_stats = state_.profile_stats,
          .icon_path = resource_path("KeyStaveIcon.ico"),
          .wizard_background_path = state_.wizard_background_path,
          .sessions = sessions_,
          .event_log = debug_log_,
          .clock = clock};
}

std::string AppController::build_beta_self_test_report() {
  return ks::build_beta_self_test_report(self_test_sources());
}

// Queues the check behind whatever already runs on the session store's thread, so `done` is called
// on that thread, not the window's. The folder and profile name are copied into the lambda when it
// is queued, so a profile change afterwards does not alter a check already waiting. The store's
// stop token is handed on to the checks.
void AppController::read_beta_self_test_session_file(std::function<void(SessionFileChecks)> done) {
  sessions_.queue_background_read(
      [folder = state_.data_folder, user = state_.current_user, done = std::move(done)](
          SessionStore& store, std::stop_token stop) {
        done(run_session_file_checks(folder, store, user, std::move(stop)));
      });
}

// Builds the report from session-file checks already gathered on the store's thread; the overload
// without arguments builds it from the same sources but without those checks.
std::string AppController::build_beta_self_test_report(const SessionFileChecks& session_file) {
  return ks::build_beta_self_test_report(self_test_sources(), session_file);
}

}  // namespace ks
