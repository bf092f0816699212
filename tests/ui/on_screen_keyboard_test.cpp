// Lighting the way to the next key on the drawn board.
#include "ui/on_screen_keyboard.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <set>

#include "keymap/xkb_layout.hpp"

namespace ks {
namespace {

// The names of the keys painted since the last clear.
class PaintLog : public QObject {
 public:
  std::set<std::string> painted;

  void watch(OnScreenKeyboard& board, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      KeyCap* key = board.key(name);
      key->setObjectName(QString::fromStdString(name));
      key->installEventFilter(this);
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted.insert(watched->objectName().toStdString());
    return false;
  }
};

// A key between two characters that both need it (a doubled letter, Shift over several
// capitals) stays lit without a repaint; only the keys whose light changes are drawn again.
TEST(OnScreenKeyboard, LightingTheNextKeyRepaintsOnlyTheKeysThatChange) {
  const KeyboardLayout& us = us_layout();
  OnScreenKeyboard board;
  board.show_layout(us, false);
  board.show();
  QApplication::processEvents();
  PaintLog log;
  log.watch(board, {"AC01", "AC02", "LFSH", "RTSH"});
  const auto light = [&](const char* character) {
    board.light(*us.path_for(character));
    QApplication::processEvents();
    const std::set<std::string> painted = log.painted;
    log.painted.clear();
    return painted;
  };
  light("A");
  EXPECT_EQ(board.lit_keys(), (std::vector<std::string>{"AC01:1", "RTSH:1"}));
  EXPECT_EQ(light("A"), std::set<std::string>{});
  EXPECT_EQ(light("S"), (std::set<std::string>{"AC01", "AC02"}));
  EXPECT_EQ(board.lit_keys(), (std::vector<std::string>{"AC02:1", "RTSH:1"}));
  EXPECT_EQ(light("s"), std::set<std::string>{"RTSH"});
  EXPECT_EQ(board.lit_keys(), std::vector<std::string>{"AC02:1"});
}

}  // namespace
}  // namespace ks
