#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel window("KeyStave");
  window.setWindowTitle("KeyStave Beta");
  window.resize(1200, 750);
  window.show();
  return app.exec();
}
