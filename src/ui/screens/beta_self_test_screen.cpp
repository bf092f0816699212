// "Beta Self-Test": the local health check, run again every time the screen is built.
#include "ui/screens/developer_report_screen.hpp"

namespace ks {

void TypingApp::show_beta_self_test_screen() {
  QVBoxLayout* screen = switch_to_start_frame();
  add_developer_report(*this, screen,
                       {.title = "Beta Self-Test",
                        .message = "Developer-only local health check for the current beta build.",
                        .report = QString::fromStdString(app().build_beta_self_test_report()),
                        .rows = 27,
                        .columns = 94},
                       [this] { show_beta_self_test_screen(); });
}

}  // namespace ks
