// The GUI tests share one application object, the real one with the error hook, on
// Qt's offscreen platform unless another platform was chosen.
#include <gtest/gtest.h>

#include <QByteArray>

#include "ui/keystave_application.hpp"

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    application_ = new ks::KeyStaveApplication(argc, argv);
  }
  void TearDown() override { delete application_; }

 private:
  ks::KeyStaveApplication* application_ = nullptr;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
