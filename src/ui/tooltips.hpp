#pragma once
// Hover help: a small borderless note that opens 900 ms after the pointer enters a
// widget, 20 px right of its left edge and 8 px below it, and closes when the pointer
// leaves. At most one note exists at a time.
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace ks {

class Tooltips : public QObject {
  Q_OBJECT

 public:
  static constexpr int DELAY_MS = 900;

  explicit Tooltips(QObject* parent = nullptr);
  ~Tooltips() override;

  // A second call on the same widget replaces its text.
  void add_tooltip(QWidget* widget, const QString& text);
  void schedule_tooltip(QWidget* widget, const QString& text);
  void show_tooltip(QWidget* widget, const QString& text);
  void hide_tooltip();
  // What the delay timer runs: the note for the widget last scheduled, if it still exists.
  void show_pending_tooltip() { show_tooltip(pending_widget_, pending_text_); }

  QLabel* tooltip_window() const { return tooltip_window_; }
  bool tooltip_pending() const { return tooltip_after_id_.isActive(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void open_note(QWidget* widget, const QString& text);

  QPointer<QLabel> tooltip_window_;
  QTimer tooltip_after_id_;
  QPointer<QWidget> pending_widget_;
  QString pending_text_;
};

}  // namespace ks
