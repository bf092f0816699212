#pragma once
// The window icon from KeyStaveIcon.ico beside the program; a missing or unreadable
// file is reported on `console` and the window goes on without an icon.
#include <QWidget>
#include <ostream>

namespace ks {

void set_window_icon(QWidget* window, std::ostream& console);

}  // namespace ks
