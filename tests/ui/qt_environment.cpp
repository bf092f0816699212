// The GUI tests share one application object, the real one with the error hook, on
// Qt's offscreen platform unless another platform was chosen. The offscreen screen is a
// common laptop's, 1366 x 768: the compact and standard windows fit it, the large one
// does not, so fitting a window to the screen is seen.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "ui/keystave_application.hpp"

namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
      const QString config =
          QDir::temp().filePath(QStringLiteral("keystave-ui-tests-screen-%1.json")
                                    .arg(QCoreApplication::applicationPid()));
      QFile file(config);
      if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366,)"
                   R"( "height": 768}]})");
        file.close();
        config_ = config;
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
      } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
      }
    }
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
