#include "ui/announcer.hpp"

#include <QAccessible>

namespace ks {

Announcer::Announcer(QWidget* focus_target, QWidget* parent)
    : QObject(parent), focus_target_(focus_target), live_(new QLabel(parent)) {
  live_->setObjectName("announcement_label");
  // Kept out of sight and out of the layout: it exists to be read, not seen.
  live_->setGeometry(-10000, -10000, 1, 1);
  live_->setAccessibleName("Typing feedback");
}

void Announcer::say(const QString& text) {
  last_ = text;
  // Both setters send their change event to the accessibility layer themselves.
  focus_target_->setAccessibleDescription(text);
  live_->setText(text);
  live_->setAccessibleName(text);
  if (QAccessible::isActive()) {
    QAccessibleEvent alert(live_, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
  }
}

}  // namespace ks
