#pragma once
// Keyboard and wheel rules that every window of the application follows, so no screen
// has to remember them: Return and keypad Enter press the focused push button, as the
// space bar does (dialogs keep their own rule, where Return means the default button);
// and the mouse wheel never changes a drop-down, it scrolls the page under the pointer.
// A drop-down changes only when opened, or by keys while it has the focus. A popup that
// closes gives the keyboard back to the window it belongs to.
#include <QObject>

namespace ks {

class InputRules : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs the rules on the application; they live as long as it does.
void install_input_rules(QObject& application);

}  // namespace ks
