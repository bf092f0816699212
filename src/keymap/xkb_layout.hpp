#pragma once
// Turns an XKB keymap into the layout model: what each key of the drawn block types on
// its four levels, and what every dead key composes with every other key.
#include <optional>
#include <string>

#include "core/keyboard_layout.hpp"

struct xkb_keymap;

namespace ks {

// Compiles a layout from the installed xkb-data (rules "evdev", model "pc105"). Nullopt,
// with the reason in `error`, for a layout the data does not know or that types no letter.
std::optional<KeyboardLayout> compile_layout(const LayoutName& name, std::string& error);

// Reads one group of a compiled keymap; nullopt, with the reason, when it types no letter.
std::optional<KeyboardLayout> layout_from_keymap(xkb_keymap* keymap, unsigned group,
                                                 const LayoutName& name, std::string& error);

// Compiles a keymap given as XKB text and reads its first group.
std::optional<KeyboardLayout> layout_from_keymap_text(const std::string& keymap_text,
                                                      const LayoutName& name, std::string& error);

// US QWERTY from xkb-data, compiled once; when even that cannot be compiled, the classic
// US block of core/keyboard, so typing always has a board.
const KeyboardLayout& us_layout();

}  // namespace ks
