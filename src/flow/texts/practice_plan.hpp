#pragma once
// The practice plan ("gapp"): a fixed route per practice focus, stamped with the plan
// stage, and the testing-progress text that measures the profile against the
// ten-minute gift-card threshold. Texts only; the screens show them.
#include <string>
#include <vector>

#include "support/json.hpp"

namespace ks {

// The plan map: "focus", "current_stage", "today_route" (four steps), "up_next",
// "later", "note". A focus outside the options gets the "Build Comfort" route.
Json build_gapp_today_route(const std::string& practice_focus, const std::string& current_stage);

// The plan card's preview: "Today: " and the first three steps joined by " → ".
std::string format_plan_preview(const Json& plan);
// The plan screen's step labels, "1. {step}" to "4. {step}".
std::vector<std::string> numbered_route_steps(const Json& plan);

struct PlanDetail {
  std::string title;
  std::string body;
};
// The plan screen's five detail cards in their order.
std::vector<PlanDetail> plan_detail_cards(const Json& plan);

// The five-line testing-progress card; eligibility is decided on the unrounded total.
std::string format_testing_progress_text(double total_testing_minutes, bool uploaded);

}  // namespace ks
