#pragma once
// One key event of the lesson input box as the lesson logic sees it.
#include <string>

namespace ks {

struct KeyInput {
  std::string name;       // X11 key name: "a", "BackSpace", "Shift_L", "Return", "Left", ...
  std::string character;  // what the key produces; empty for Shift, arrows, F-keys, ...
  int code = 0;           // identifies the physical key, the same on press and release
};

}  // namespace ks
