#include "ui/input_rules.hpp"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QWheelEvent>

namespace ks {
namespace {

bool is_return(const QKeyEvent& key) {
  constexpr auto kChords = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
         !(key.modifiers() & kChords);
}

// The button clicks once the key event is over: its command may replace the screen and
// delete the button the event was sent to. A button gone by then does nothing.
bool press_on_return(QPushButton* button, QKeyEvent& key) {
  if (!button || !is_return(key) || qobject_cast<QDialog*>(button->window())) return false;
  if (!key.isAutoRepeat() && button->isEnabled()) {
    QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
  }
  return true;
}

// Once the event loop has settled the hide: when no shown window of the application is
// active, the popup's own window takes the keyboard back. A window manager usually does
// this; without one (or with one that does not) the keys would go nowhere.
void give_keyboard_back(QWidget* closing) {
  QWidget* parent = closing->parentWidget();
  if (!parent) return;
  QPointer<QWidget> owner = parent->window();
  QMetaObject::invokeMethod(
      owner,
      [owner] {
        QWidget* active = QApplication::activeWindow();
        if (owner && owner->isVisible() && (!active || !active->isVisible()))
          owner->activateWindow();
      },
      Qt::QueuedConnection);
}

}  // namespace

bool InputRules::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    return press_on_return(qobject_cast<QPushButton*>(watched), *static_cast<QKeyEvent*>(event));
  }
  if (event->type() == QEvent::Hide && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->isWindow()) {
    give_keyboard_back(static_cast<QWidget*>(watched));
    return false;
  }
  if (event->type() == QEvent::Wheel && qobject_cast<QComboBox*>(watched)) {
    // Left to the parents: the scroll area around the drop-down takes it.
    event->ignore();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void install_input_rules(QObject& application) {
  application.installEventFilter(new InputRules(&application));
}

}  // namespace ks
