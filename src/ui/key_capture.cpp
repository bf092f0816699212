#include "ui/key_capture.hpp"

#include <QInputMethodEvent>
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
  if (event->type() == QEvent::InputMethod) {
    // A dead key's character: the input method took the key presses and commits it.
    const QString committed = static_cast<QInputMethodEvent*>(event)->commitString();
    if (!committed.isEmpty()) app_.character_composed(committed.toStdString());
    return false;  // the box applies the commit next
  }
  return false;
}

}  // namespace ks
