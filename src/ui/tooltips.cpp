/*
 * Shows hover notes. add_tooltip stores the text in a widget property and filters that widget's
 * events. Enter restarts the single-shot 900 ms timer for that widget, and Leave hides the note.
 * The timeout shows the note for the widget last scheduled. The note is a separate top-level
 * label, deleted when it is hidden or replaced and when Tooltips is destroyed.
 */
#include "ui/tooltips.hpp"

#include <QEvent>
#include <QFontMetrics>
#include <exception>

#include "ui/guarded.hpp"
#include "ui/style.hpp"

namespace ks {
namespace {

constexpr const char* kTextProperty = "ks_tooltip_text";
constexpr int kWrap = 220;

}  // namespace

Tooltips::Tooltips(QObject* parent) : QObject(parent) {
  tooltip_after_id_.setSingleShot(true);
  tooltip_after_id_.setInterval(DELAY_MS);
  connect(&tooltip_after_id_, &QTimer::timeout, this,
          guarded(this, [this] { show_pending_tooltip(); }));
}

Tooltips::~Tooltips() { delete tooltip_window_; }

void Tooltips::add_tooltip(QWidget* widget, const QString& text) {
  widget->setProperty(kTextProperty, text);
  widget->installEventFilter(this);
}

bool Tooltips::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget && event->type() == QEvent::Enter) {
    schedule_tooltip(widget, widget->property(kTextProperty).toString());
  } else if (widget && event->type() == QEvent::Leave) {
    hide_tooltip();
  }
  // The base filter returns false, so events are only observed and always reach the widget.
  return QObject::eventFilter(watched, event);
}

void Tooltips::schedule_tooltip(QWidget* widget, const QString& text) {
  // Hiding first stops any pending timer and closes a note already shown, which keeps the count of
  // notes at one or fewer.
  hide_tooltip();
  pending_widget_ = widget;
  pending_text_ = text;
  tooltip_after_id_.start();
}

void Tooltips::hide_tooltip() {
  tooltip_after_id_.stop();
  delete tooltip_window_;
  tooltip_window_ = nullptr;
}

void Tooltips::show_tooltip(QWidget* widget, const QString& text) {
  // pending_widget_ is a QPointer, so a widget destroyed during the delay arrives here as null.
  if (!widget) return;
  try {
    delete tooltip_window_;
    open_note(widget, text);
  } catch (const std::exception&) {
    // Help notes are optional: any failure just means no note this time.
    tooltip_window_ = nullptr;
    tooltip_after_id_.stop();
  }
}

void Tooltips::open_note(QWidget* widget, const QString& text) {
  // The note has no parent, so it is its own tool-tip window and is deleted explicitly through
  // tooltip_window_.
  auto* note = new QLabel(text, nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
  note->setAttribute(Qt::WA_ShowWithoutActivating);
  note->setTextFormat(Qt::PlainText);
  note->setFont(ui_font(9));
  note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  note->setWordWrap(true);
  note->setStyleSheet(QString("QLabel { color: %1; background-color: %2; border: none; }")
                          .arg(text_colour_on(kWhite, kDeepTeal), kDeepTeal));
  note->setContentsMargins(px(8), px(5), px(8), px(5));
  // The text is measured wrapped at 220 px; the 10000 px tall box only leaves the height
  // unbounded.
  const QRect text_box =
      QFontMetrics(note->font())
          .boundingRect(QRect(0, 0, kWrap, 10000), Qt::TextWordWrap | Qt::AlignLeft, text);
  // This adds 8+8 to the width and 5+5 to the height, plus 1 px of width. For example, a 150×30
  // text box gives a 167×40 note.
  note->setFixedSize(text_box.width() + 16 + 1, text_box.height() + 10);
  note->move(widget->mapToGlobal(QPoint(0, 0)) + QPoint(20, widget->height() + 8));
  tooltip_window_ = note;
  note->show();
}

}  // namespace ks
