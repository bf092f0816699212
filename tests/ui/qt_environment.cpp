// The GUI tests share one application object, the real one with the error hook, on
// Qt's offscreen platform unless another platform was chosen, with a laptop's screen on
// which fitting the large window to the screen is seen.
#include <gtest/gtest.h>

#include <QFile>

#include "offscreen_screen.hpp"
#include "ui/keystave_application.hpp"

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    config_ = ks::testing::choose_laptop_offscreen_screen();
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    application_ = new ks::KeyStaveApplication(argc, argv);
  }
  void TearDown() override {
    delete application_;
    if (!config_.isEmpty()) QFile::remove(config_);
  }

 private:
  QString config_;
  ks::KeyStaveApplication* application_ = nullptr;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
