#pragma once
// The layout the developers' report screens share: title, badge, message and one large
// read-only report box.
#include <QString>
#include <QVBoxLayout>

#include "ui/typing_app.hpp"

namespace ks {

struct DeveloperReportLook {
  QString title;
  QString message;
  QString report;
  int rows = 26;
  int columns = 92;
};

// Fills the start frame's new screen; the bottom bar goes back to Developer Tools and
// Save Feedback returns through `this_screen`. Returns the report box.
QWidget* add_developer_report(TypingApp& app, QVBoxLayout* screen, const DeveloperReportLook& look,
                              TypingApp::Command this_screen);

}  // namespace ks
