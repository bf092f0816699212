#include "ui/on_screen_keyboard.hpp"

#include <QColor>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/keyboard.hpp"
#include "ui/style.hpp"

namespace ks {
namespace {

QLabel* key_label(const std::string& key) {
  auto* label = new QLabel(QString::fromStdString(key).toUpper());
  label->setFont(ui_font(12, FontStyle::bold));
  label->setAlignment(Qt::AlignCenter);
  set_key_colours(label, kRaisedBg, kWhite);
  const QFontMetrics metrics(label->font());
  label->setFixedSize(columns_width(label->font(), 3) + 8, metrics.height() + 8);
  return label;
}

}  // namespace

void set_key_colours(QLabel* key, const QString& bg, const QString& fg) {
  key->setStyleSheet(QString("QLabel { color: %1; background-color: %2; border: 2px outset %3; }")
                         .arg(fg, bg, QColor(bg).lighter(160).name()));
}

KeyLabels build_keyboard(QFrame* frame) {
  KeyLabels labels;
  auto* rows = new QVBoxLayout(frame);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  for (const auto& keys : keyboard_rows()) {
    auto* row = new QHBoxLayout;
    row->setSpacing(4);  // 2 px around each key
    row->setContentsMargins(0, 2, 0, 2);
    row->addStretch(1);
    for (const auto& key : keys) {
      QLabel* label = key_label(key);
      row->addWidget(label);
      labels[key] = label;
    }
    row->addStretch(1);
    rows->addLayout(row);
  }
  return labels;
}

}  // namespace ks
