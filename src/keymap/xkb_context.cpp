/*
 * Creates the program's one xkbcommon context and its en_US.UTF-8 compose table lazily. Each lives
 * in a function-local static initialised once, and the table is built on the shared context.
 */
#include "keymap/xkb_context.hpp"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

namespace ks {

xkb_context* shared_xkb_context() {
  static xkb_context* const context = [] {
    xkb_context* created = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // Failures are reported by the callers in one line of their own.
    if (created) xkb_context_set_log_level(created, XKB_LOG_LEVEL_CRITICAL);
    return created;
  }();
  return context;
}

xkb_compose_table* shared_compose_table() {
  static xkb_compose_table* const table = [] {
    xkb_context* context = shared_xkb_context();
    // A null context gives a null table, and either failure is cached: later calls return null
    // without retrying.
    return context ? xkb_compose_table_new_from_locale(context, "en_US.UTF-8",
                                                       XKB_COMPOSE_COMPILE_NO_FLAGS)
                   : nullptr;
  }();
  return table;
}

}  // namespace ks
