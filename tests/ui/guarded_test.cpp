// A failing command connected through guarded() reaches the application's error hook
// instead of unwinding through Qt, also when the command deleted its own button first.
#include "ui/guarded.hpp"

#include <gtest/gtest.h>

#include <QPushButton>
#include <stdexcept>

#include "ui/error_report.hpp"
#include "ui/keystave_application.hpp"

namespace ks {
namespace {

struct HookedApplication : ::testing::Test {
  HookedApplication() {
    KeyStaveApplication::instance()->set_callback_error_hook(
        [this](const ErrorReport& report) { reports.push_back(report); });
  }
  ~HookedApplication() override { KeyStaveApplication::instance()->set_callback_error_hook({}); }
  std::vector<ErrorReport> reports;
};

TEST_F(HookedApplication, FailingCommandIsReportedWithItsButton) {
  QPushButton button("Probe");
  button.setObjectName("probe");
  QObject::connect(&button, &QPushButton::clicked, &button,
                   guarded(&button, [] { throw std::runtime_error("boom"); }));
  button.click();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].exception_message, "boom");
  EXPECT_NE(reports[0].traceback.find("in a command of QPushButton \"probe\""), std::string::npos)
      << reports[0].traceback;
}

TEST_F(HookedApplication, CommandThatDeletedItsButtonIsReportedWithoutIt) {
  QWidget screen;
  auto* button = new QPushButton("Next", &screen);
  QObject::connect(button, &QPushButton::clicked, &screen, guarded(button, [button] {
                     delete button;  // as a screen switch does
                     throw std::runtime_error("after the switch");
                   }));
  button->click();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].exception_message, "after the switch");
  EXPECT_EQ(reports[0].traceback.find("in a command of"), std::string::npos);
}

}  // namespace
}  // namespace ks
