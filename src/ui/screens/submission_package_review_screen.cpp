// "Submission Package Review": every local submission package read back, for checking
// what a tester would send before anything goes online.
#include "ui/screens/developer_report_screen.hpp"

namespace ks {

void TypingApp::show_submission_package_review_screen() {
  QVBoxLayout* screen = switch_to_start_frame();
  add_developer_report(
      *this, screen,
      {.title = "Submission Package Review",
       .message = "Review locally created submission packages before online submission is "
                  "connected.",
       .report = QString::fromStdString(app().submission_package_review_text()),
       .rows = 26,
       .columns = 92},
      [this] { show_submission_package_review_screen(); });
}

}  // namespace ks
