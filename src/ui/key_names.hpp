#pragma once
// Turns a toolkit key event into the lesson logic's KeyInput: the key's X11 name
// ("BackSpace", "Shift_L", "a", "comma", ...), the character it produces and a code
// for the physical key.
#include <QKeyEvent>

#include "flow/views/key_input.hpp"

namespace ks {

// The code is the native scan code, or the toolkit's key value where the platform
// gives none (as Qt's offscreen platform does); both are the same on press and release.
KeyInput key_input_from(const QKeyEvent& event);

std::string x11_key_name(const QKeyEvent& event);

}  // namespace ks
