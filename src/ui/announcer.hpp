#pragma once
// Short spoken remarks for a screen reader while the typist types: each becomes the input
// box's accessible description (the box has the focus, so its change is what a screen
// reader follows) and the name of an off-screen live label, both announced through Qt's
// accessibility events. Nothing here runs unless the lesson has something to say.
#include <QLabel>
#include <QObject>
#include <QWidget>

namespace ks {

class Announcer : public QObject {
  Q_OBJECT

 public:
  Announcer(QWidget* focus_target, QWidget* parent);

  void say(const QString& text);
  // The last remark, "" before the first.
  QString last() const { return last_; }
  QLabel* live_label() const { return live_; }

 private:
  QWidget* focus_target_;
  QLabel* live_;
  QString last_;
};

}  // namespace ks
