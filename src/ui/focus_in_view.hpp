#pragma once
// A scrolling page that keeps the keyboard's place in view: the widget that has (or, while
// the page is being built, was given) the focus is scrolled into the visible part.
#include <QScrollArea>

namespace ks {

void keep_focus_in_view(QScrollArea* page);

}  // namespace ks
