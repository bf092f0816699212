#pragma once
// The practice plan: a fixed route per practice focus, stamped with the plan stage.
// Shown on the start and plan screens and logged when adaptive lessons start.
#include <string>

#include "support/json.hpp"

namespace ks {

// {"focus", "current_stage", "today_route" (four steps), "up_next", "later", "note"} for
// the normalised focus; a focus outside the options gets the Build Comfort route.
Json build_gapp_today_route(const std::string& practice_focus, const std::string& current_stage);

}  // namespace ks
