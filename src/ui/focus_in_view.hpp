#pragma once
// A scrolling page that keeps the keyboard's place in view: the widget that has (or, while
// the page is being built, was given) the focus is scrolled into the visible part.
#include <QScrollArea>

namespace ks {

void keep_focus_in_view(QScrollArea* page);
// For a page kept while its content is made anew: brings the new content's focus into view
// once the page is laid out.
void show_focused_once_built(QScrollArea* page);

// Gives the keyboard to the first control of `area` that Tab would reach, unless a widget
// inside it already has the focus or that control lies below the fold of its page: a
// screen that names no first control is still usable with Return and Space at once,
// without a Tab to wake it first.
void focus_first_control(QWidget* area);

}  // namespace ks
