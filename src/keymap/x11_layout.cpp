/*
 * Reads the X server's current keyboard layout through xkbcommon's X11 support. setup_x11_keymaps
 * must succeed on a connection before read_x11_layout fetches the core keyboard's keymap and
 * effective group. The layout and variant names come separately, from the _XKB_RULES_NAMES
 * root-window property parsed by layout_name_from_rules, and layout_from_keymap turns the keymap
 * group into a KeyboardLayout. x11_xkb_event_base gives the response type by which XKB events are
 * recognised.
 */
#include "keymap/x11_layout.hpp"

#include <xcb/xcb.h>
// xcb's XKB header names a field "explicit", which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "keymap/xkb_context.hpp"
#include "keymap/xkb_layout.hpp"

namespace ks {
namespace {

// Keeps empty pieces, a trailing one included: splitting "a,,b," on ',' gives "a", "", "b", "".
// Text without the separator is one piece, and an empty text gives one empty piece.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at = text.find(separator); at != std::string::npos;
       at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::string read_rules_names(xcb_connection_t* connection) {
  static constexpr char kAtom[] = "_XKB_RULES_NAMES";
  // The atom is interned with only_if_exists set, so a server that never had the property answers
  // XCB_ATOM_NONE instead of creating the atom.
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof kAtom - 1, kAtom),
                            nullptr),
      &std::free);
  if (!atom || atom->atom == XCB_ATOM_NONE) return "";
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  // Asks for up to 1024 four-byte units, that is 4096 bytes, of the STRING property from offset 0.
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
      xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_STRING, 0, 1024),
          nullptr),
      &std::free);
  // Only 8-bit data is taken as text; a missing reply or another format gives an empty string,
  // which the caller treats as an unnamed layout.
  if (!property || property->format != 8) return "";
  const auto* data = static_cast<const char*>(xcb_get_property_value(property.get()));
  return std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(property.get())));
}

}  // namespace

LayoutName layout_name_from_rules(const std::string& rules_names, unsigned group) {
  // The property holds rules, model, layouts, variants and options as NUL-separated fields. For
  // "evdev\0pc105\0fr,de\0,neo\0" and group 1, field 2 splits into "fr","de" and gives "de", field
  // 3 splits into "","neo" and gives "neo"; group 0 gives "fr" with no variant.
  const std::vector<std::string> fields = split(rules_names, '\0');
  const auto field = [&](std::size_t index) {
    if (index >= fields.size()) return std::string();
    const std::vector<std::string> groups = split(fields[index], ',');
    return group < groups.size() ? groups[group] : std::string();
  };
  return LayoutName{field(2), field(3)};
}

bool setup_x11_keymaps(xcb_connection_t* connection, std::string& error) {
  // Negotiates the XKB version that xkbcommon-x11 needs; the version and event-base outputs are
  // not asked for.
  if (!xkb_x11_setup_xkb_extension(
          connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
          XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
    error = "the X server has no XKB extension";
    return false;
  }
  return true;
}

std::optional<X11Layout> read_x11_layout(xcb_connection_t* connection, std::string& error) {
  xkb_context* context = shared_xkb_context();
  const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
  if (!context || device < 0) {
    error = "the X server gives no keyboard";
    return std::nullopt;
  }
  std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
      xkb_x11_keymap_new_from_device(context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS),
      &xkb_keymap_unref);
  if (!keymap) {
    error = "the X server's keymap could not be read";
    return std::nullopt;
  }
  std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(
      xkb_x11_state_new_from_device(keymap.get(), connection, device), &xkb_state_unref);
  // Without a state the first group is assumed.
  const unsigned group =
      state ? xkb_state_serialize_layout(state.get(), XKB_STATE_LAYOUT_EFFECTIVE) : 0;
  LayoutName name = layout_name_from_rules(read_rules_names(connection), group);
  // An empty layout name falls back to "us". That happens when the property is absent or lists
  // fewer groups than the active one. The keymap itself still comes from the server.
  if (name.layout.empty()) name.layout = "us";
  auto layout = layout_from_keymap(keymap.get(), group, name, error);
  if (!layout) return std::nullopt;
  return X11Layout{std::move(*layout), group};
}

unsigned char x11_xkb_event_base(xcb_connection_t* connection) {
  const xcb_query_extension_reply_t* reply = xcb_get_extension_data(connection, &xcb_xkb_id);
  return reply && reply->present ? reply->first_event : 0;
}

}  // namespace ks
