#include "ui/focus_in_view.hpp"

#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <utility>
#include <vector>

#include "ui/guarded.hpp"

namespace ks {
namespace {

// Room left below and above the focused widget, so its neighbours show it in context.
constexpr int kMargin = 16;

void show_focused(QScrollArea* page) {
  QWidget* content = page->widget();
  if (!content) return;
  QWidget* focus = content->focusWidget();
  if (!focus || !content->isAncestorOf(focus)) return;
  // The page scrolls by the laid-out positions, which a newly built screen has only after
  // its pending layout requests have run.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  // The whole widget, not only its text cursor (which is all ensureWidgetVisible keeps in
  // view for a text box).
  const QRect box(focus->mapTo(content, QPoint(0, 0)), focus->size());
  page->ensureVisible(box.center().x(), box.center().y(), box.width() / 2,
                      box.height() / 2 + kMargin);
}

}  // namespace

void focus_first_control(QWidget* area) {
  // As Tab chooses: a widget that hands its focus to a proxy is no stop of its own (a chart's
  // viewport would pass the keyboard to a view that takes none).
  const auto tab_stop = [area](const QWidget* w) {
    return w && area->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() &&
           w->isEnabled() && w->isVisible();
  };
  if (tab_stop(area->window()->focusWidget())) return;
  for (QWidget* next = area->nextInFocusChain(); next && next != area;
       next = next->nextInFocusChain()) {
    if (!tab_stop(next)) continue;
    // A screen opens at its top, title in view. A first control below the fold is left to
    // the first Tab, which scrolls to it; one whose top shows keeps the page where it is
    // (the focus change alone would scroll a tall control into view whole).
    std::vector<std::pair<QScrollArea*, int>> tops;
    for (QWidget* up = next->parentWidget(); up && up != area->window(); up = up->parentWidget()) {
      auto* page = qobject_cast<QScrollArea*>(up);
      if (!page || !page->widget()) continue;
      const int top = page->verticalScrollBar()->value();
      if (next->mapTo(page->widget(), QPoint(0, 0)).y() - top + kMargin >
          page->viewport()->height())
        return;
      tops.emplace_back(page, top);
    }
    next->setFocus(Qt::OtherFocusReason);
    for (const auto& [page, top] : tops) page->verticalScrollBar()->setValue(top);
    return;
  }
}

void keep_focus_in_view(QScrollArea* page) {
  QObject::connect(qApp, &QApplication::focusChanged, page, guarded(page, [page] {
                     QWidget* now = QApplication::focusWidget();
                     if (now && page->widget() && page->widget()->isAncestorOf(now))
                       show_focused(page);
                   }));
  show_focused_once_built(page);
}

// A screen gives its first widget the focus while it is built, before it is laid out.
void show_focused_once_built(QScrollArea* page) {
  QTimer::singleShot(0, page, guarded(page, [page] { show_focused(page); }));
}

}  // namespace ks
