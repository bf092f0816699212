#pragma once
// The one xkbcommon context and compose table of the program (main thread only):
// creating them reads include paths and the Compose file, so it is done once.
struct xkb_context;
struct xkb_compose_table;

namespace ks {

xkb_context* shared_xkb_context();
// The dead-key table of the en_US.UTF-8 Compose file; null when it is not installed.
xkb_compose_table* shared_compose_table();

}  // namespace ks
