#include "ui/key_capture.hpp"

#include <QKeyEvent>

#include "ui/key_names.hpp"

namespace ks {

KeyCapture::KeyCapture(QWidget* box, AppController& app) : QObject(box), app_(app) {
  box->installEventFilter(this);
}

bool KeyCapture::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    app_.key_pressed(key_input_from(*static_cast<QKeyEvent*>(event)));
    return false;  // the box applies the key next
  }
  if (event->type() == QEvent::KeyRelease) {
    const KeyInput key = key_input_from(*static_cast<QKeyEvent*>(event));
    watched->event(event);  // the box first, so the handler sees its final state
    app_.check_text(key);
    return true;
  }
  return false;
}

}  // namespace ks
