#pragma once
// Hands the input box's key events to the lesson logic: a press before the box applies
// it (the box still shows the old text), a release after the box has handled it. An
// input method's commit (a composed character) counts as a press.
#include <QObject>
#include <QWidget>

#include "flow/controller/app_controller.hpp"

namespace ks {

class KeyCapture : public QObject {
  Q_OBJECT

 public:
  // Watches `box`; lives as the box's child.
  KeyCapture(QWidget* box, AppController& app);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  AppController& app_;
};

}  // namespace ks
