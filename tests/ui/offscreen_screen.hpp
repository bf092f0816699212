#pragma once
// Qt's offscreen platform with a common laptop's screen, 1366 x 768, instead of its
// default 800 x 600: the compact and standard windows fit it, the large one does not.
// The GUI tests and the benchmarks that time the screens both run on it, so a window
// there is as wide as a typist's.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

namespace ks::testing {

// Chooses that screen unless another platform was chosen; returns the screen's file,
// which the caller removes once the application is gone (empty when none was written).
inline QString choose_laptop_offscreen_screen() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty() && platform != "offscreen") return {};
  const QString config = QDir::temp().filePath(
      QStringLiteral("keystave-offscreen-screen-%1.json").arg(QCoreApplication::applicationPid()));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return {};
  }
  file.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366,)"
             R"( "height": 768}]})");
  file.close();
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
  return config;
}

}  // namespace ks::testing
