/*
 * Tells the controller which keyboard layout the X server has. The constructor looks for an X11
 * connection. Without one, or when keymap setup fails, it reports no layout once and watches
 * nothing more. Otherwise it reads the layout at once and then filters native events: a keymap
 * change, a layout-name change or a group change restarts a single-shot timer, and the timer's
 * timeout reads the layout again. Events are observed and passed on, never consumed.
 */
#include "ui/system_keyboard_layout.hpp"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>
// xcb's XKB header names a field "explicit", which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include "flow/controller/app_controller.hpp"
#include "keymap/x11_layout.hpp"
#include "ui/guarded.hpp"

namespace ks {
namespace {

// A read comes 150 ms after the last change of a burst, because each change restarts the wait.
constexpr int kSettleMs = 150;

xcb_connection_t* x11_connection() {
  // This is null when there is no GUI application or the application is not on X11, and the
  // constructor then reports no layout.
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// With only_if_exists set, a name the server does not know gives atom 0, as does a missing reply;
// the filter treats 0 as no atom.
unsigned intern(xcb_connection_t* connection, const char* name) {
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(
          connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(strlen(name)), name),
          nullptr),
      &std::free);
  return reply ? reply->atom : 0;
}

}  // namespace

SystemKeyboardLayout::SystemKeyboardLayout(AppController& app, QObject* parent)
    : QObject(parent), app_(app) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, guarded(this, [this] { read_now(); }));
  connection_ = x11_connection();
  std::string problem;
  // A failed setup leaves connection_ null, so the destructor does not remove a filter that was
  // never installed.
  if (connection_ && !setup_x11_keymaps(connection_, problem)) {
    connection_ = nullptr;
    app_.set_system_keyboard_layout(std::nullopt, problem);
    return;
  }
  if (!connection_) {
    app_.set_system_keyboard_layout(std::nullopt);
    return;
  }
  xkb_event_base_ = x11_xkb_event_base(connection_);
  rules_names_atom_ = intern(connection_, "_XKB_RULES_NAMES");
  QCoreApplication::instance()->installNativeEventFilter(this);
  read_now();
}

SystemKeyboardLayout::~SystemKeyboardLayout() {
  if (connection_) QCoreApplication::instance()->removeNativeEventFilter(this);
}

void SystemKeyboardLayout::read_now() {
  std::string problem;
  auto read = read_x11_layout(connection_, problem);
  if (read) {
    group_ = read->group;
    app_.set_system_keyboard_layout(std::move(read->layout));
  } else {
    app_.set_system_keyboard_layout(std::nullopt, problem);
  }
}

bool SystemKeyboardLayout::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t" || !message) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit marks events sent by another client, and masking it lets those events match too.
  const uint8_t response = event->response_type & 0x7f;
  if (response == XCB_PROPERTY_NOTIFY) {
    const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
    if (rules_names_atom_ && property->atom == rules_names_atom_) settle_.start();
    return false;
  }
  // Every XKB event arrives with the extension's single event base as its type, and the XKB kind
  // sits in the byte xcb calls pad0.
  if (!xkb_event_base_ || response != xkb_event_base_) return false;
  switch (event->pad0) {  // the XKB event's own type
    case XCB_XKB_NEW_KEYBOARD_NOTIFY:
    case XCB_XKB_MAP_NOTIFY:
      settle_.start();
      break;
    case XCB_XKB_STATE_NOTIFY: {
      const auto* state = static_cast<const xcb_xkb_state_notify_event_t*>(message);
      // group_ holds the group from the last read, so state changes that only touch modifiers
      // cause no read.
      if (state->group != group_) settle_.start();
      break;
    }
    default:
      break;
  }
  return false;
}

}  // namespace ks
