// "Beta Self-Test": the local health check, run again every time the screen is built.
// Its checks of the session file read all of it, so they run on the store's thread and
// the report is built once they are back.
#include <QMetaObject>

#include "ui/screens/developer_report_screen.hpp"

namespace ks {
namespace {

DeveloperReportLook self_test_look(const QString& report) {
  return {.title = "Beta Self-Test",
          .message = "Developer-only local health check for the current beta build.",
          .report = report,
          .rows = 27,
          .columns = 94};
}

}  // namespace

void TypingApp::show_beta_self_test_screen() {
  QVBoxLayout* screen = switch_to_start_frame();
  self_test_waiting_ =
      add_developer_report(*this, screen, self_test_look("Checking your practice history\u2026"),
                           [this] { show_beta_self_test_screen(); });
  app().read_beta_self_test_session_file([this](SessionFileChecks checks) {
    QMetaObject::invokeMethod(
        this,
        [this, checks = std::move(checks)] {
          if (self_test_waiting_) show_beta_self_test_report(checks);
        },
        Qt::QueuedConnection);
  });
}

void TypingApp::show_beta_self_test_report(const SessionFileChecks& session_file) {
  self_test_waiting_ = nullptr;
  QVBoxLayout* screen = switch_to_start_frame();
  add_developer_report(
      *this, screen,
      self_test_look(QString::fromStdString(app().build_beta_self_test_report(session_file))),
      [this] { show_beta_self_test_screen(); });
}

}  // namespace ks
