#pragma once
// The window icon from KeyStaveIcon.ico beside the program; a missing or unreadable
// file is reported on the console and the window goes on without an icon.
#include <QWidget>

namespace ks {

void set_window_icon(QWidget* window);

}  // namespace ks
