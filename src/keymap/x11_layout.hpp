#pragma once
// The layout the X server's core keyboard has right now: its keymap, the active group
// and the layout and variant names setxkbmap and desktops record on the root window.
#include <optional>
#include <string>

#include "core/keyboard_layout.hpp"

struct xcb_connection_t;

namespace ks {

struct X11Layout {
  KeyboardLayout layout;
  unsigned group = 0;
};

// Sets up the XKB extension on the connection; false (with the reason) when the server
// lacks it.
bool setup_x11_keymaps(xcb_connection_t* connection, std::string& error);

// One round trip for the keymap and state; nullopt, with the reason, when the keymap
// cannot be read or types no letter.
std::optional<X11Layout> read_x11_layout(xcb_connection_t* connection, std::string& error);

// The response type XKB events arrive with on this connection; 0 without the extension.
unsigned char x11_xkb_event_base(xcb_connection_t* connection);

// "evdev\0pc105\0fr,de\0,neo\0" read from _XKB_RULES_NAMES: the layout of group `group`.
LayoutName layout_name_from_rules(const std::string& rules_names, unsigned group);

}  // namespace ks
