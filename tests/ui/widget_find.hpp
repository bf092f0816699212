#pragma once
// Finding widgets the way a person does, by the text they show or the name a screen
// reader reads, and checking that everything a screen reader meets has such a name.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include "ui/key_heatmap.hpp"

namespace ks::testing {

// The first widget of type W under root that shows `text` (a button's "&&" shows as
// "&"); null when there is none.
template <class W>
W* find_by_text(QWidget* root, const QString& text) {
  for (W* widget : root->findChildren<W*>()) {
    QString shown = widget->text();
    if (qobject_cast<QAbstractButton*>(widget)) shown.replace("&&", "&");
    if (shown == text) return widget;
  }
  return nullptr;
}

// The first widget of type W under root that a screen reader calls `name`; null when none.
template <class W>
W* find_by_name(QWidget* root, const QString& name) {
  for (W* widget : root->findChildren<W*>())
    if (widget->accessibleName() == name) return widget;
  return nullptr;
}

// A button by its text, once pending events have run (a screen a click asked for is built).
inline QPushButton* button(QWidget* root, const QString& text) {
  QApplication::processEvents();
  return find_by_text<QPushButton>(root, text);
}

inline QLabel* label(QWidget* root, const QString& text) {
  return find_by_text<QLabel>(root, text);
}

// Whether a label under root shows `text` and is not hidden, once pending events have run
// (a widget laid out into a shown screen is shown by a queued call).
inline bool shows(QWidget* root, const QString& text) {
  QApplication::processEvents();
  for (QLabel* l : root->findChildren<QLabel*>())
    if (l->text() == text && l->isVisibleTo(root)) return true;
  return false;
}

// The name a screen reader reads: the one set on the widget, else what Qt derives from
// its text (a button's or a label's).
inline QString spoken_name(QWidget* widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
  return accessible ? accessible->text(QAccessible::Name) : QString();
}

// Every label that shows text, every button, box, entry and drop-down, and every chart and
// heat-map key under root has a name a screen reader reads.
inline void expect_named(QWidget* root) {
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (const auto* l = qobject_cast<QLabel*>(w); l && l->text().isEmpty()) continue;
    if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
        qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
        qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
        qobject_cast<QChartView*>(w) || qobject_cast<HeatKey*>(w)) {
      EXPECT_FALSE(spoken_name(w).isEmpty())
          << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
  }
}

}  // namespace ks::testing
