#pragma once
// Follows the layout the system's keyboard has: read from the X server's keymap at
// start-up and again whenever the server reports a new keymap or a change of group
// (never on an ordinary key). Platforms without an X server give no keymap, and the
// lesson uses the layout chosen in Options.
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QTimer>

struct xcb_connection_t;

namespace ks {

class AppController;

class SystemKeyboardLayout : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT

 public:
  SystemKeyboardLayout(AppController& app, QObject* parent);
  ~SystemKeyboardLayout() override;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
  // Reads the keymap now (also what a reported change leads to, a moment later).
  void read_now();

 private:
  AppController& app_;
  xcb_connection_t* connection_ = nullptr;
  unsigned char xkb_event_base_ = 0;
  unsigned rules_names_atom_ = 0;
  unsigned group_ = 0;
  // Changes come in bursts (setxkbmap sends the keymap, then names it on the root
  // window), so a read waits for the burst to end.
  QTimer settle_;
};

}  // namespace ks
