/*
 * Maps a practice focus to one of five fixed routes and packs it, with the stage, into a plan map.
 * The preview, the numbered steps and the detail cards read that map back, so they expect the keys
 * build_gapp_today_route writes. The testing-progress text stands apart: it measures the profile's
 * minutes against the ten-minute threshold and reports the upload state.
 */
#include "flow/texts/practice_plan.hpp"

#include <array>

#include "engine/lesson_plan.hpp"
#include "support/numbers.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

// One focus's fixed texts. `focus` is the key route_for matches on, and `steps` are the four steps
// of today's route in order.
struct Route {
  const char* focus;
  std::array<const char*, 4> steps;
  const char* up_next;
  const char* later;
  const char* note;
};

// The last row is "Build Comfort", also the route of every unknown focus.
constexpr std::array<Route, 5> kRoutes{{
    {"Learn the Basics",
     {"Start with short, clear sentences", "Build clean completions",
      "Keep the typing surface calm", "Review what felt understandable"},
     "Gentle repetition with clearer typing rhythm.",
     "Comfort and accuracy practice",
     "This route emphasizes clarity, confidence, and familiar practice before adding challenge."},
    {"Improve Accuracy",
     {"Warm up naturally", "Practice clean completions", "Watch correction and recovery patterns",
      "Review the sentences that needed extra care"},
     "Recovery practice after corrections",
     "Controlled speed once accuracy feels steadier",
     "This route emphasizes accurate completion and smoother recovery."},
    {"Build Speed",
     {"Warm up at a natural pace", "Keep accuracy steady", "Try short controlled speed moments",
      "Return to a calmer recovery line"},
     "Short speed pushes with accuracy checks",
     "Longer speed practice when correction load stays manageable",
     "This route treats speed as controlled rhythm, not rushing."},
    {"Custom Focus",
     {"Start with balanced practice", "Use feedback to shape the next lesson",
      "Watch timing, corrections, and comfort", "Review what KeyStave noticed"},
     "Custom focus controls are coming later",
     "User-adjustable practice settings",
     "This route is a placeholder for deeper user-controlled practice goals."},
    {"Build Comfort",
     {"Warm up naturally", "Build clean, comfortable completions",
      "Watch common transition slowdowns", "Review what KeyStave noticed"},
     "Transition smoothing and recovery practice",
     "Controlled speed practice when the signals look steady",
     "This route protects comfort while still building toward progress."},
}};

// Exact, case-sensitive string comparison against each row in order; when nothing matches, the
// last row is returned.
const Route& route_for(const std::string& focus) {
  for (const Route& route : kRoutes)
    if (focus == route.focus) return route;
  return kRoutes.back();
}

// Decides eligibility and the "more minutes needed" figure. The progress line's "/ 10 minutes" is
// literal text, so changing this constant does not change it.
constexpr double kGiftCardMinutes = 10.0;

}  // namespace

Json build_gapp_today_route(const std::string& practice_focus, const std::string& current_stage) {
  // The plan's "focus" field holds this normalized text, whichever route it matched.
  const std::string focus = normalize_practice_focus(practice_focus);
  const Route& route = route_for(focus);
  Json steps = Json::array();
  for (const char* step : route.steps) steps.push_back(step);
  Json plan = Json::object();
  plan["focus"] = focus;
  plan["current_stage"] = current_stage;
  plan["today_route"] = std::move(steps);
  plan["up_next"] = route.up_next;
  plan["later"] = route.later;
  plan["note"] = route.note;
  return plan;
}

std::string format_plan_preview(const Json& plan) {
  std::vector<std::string> first_three;
  // The plan needs a "today_route" array; at() is used rather than creating an empty entry.
  for (const Json& step : plan.at("today_route")) {
    // Stops after three steps. Since join puts the separator only between items, four steps A to D
    // give "Today: A → B → C".
    if (first_three.size() == 3) break;
    first_three.push_back(step.get<std::string>());
  }
  return "Today: " + join(first_three, " \u2192 ");
}

std::vector<std::string> numbered_route_steps(const Json& plan) {
  std::vector<std::string> labels;
  for (const Json& step : plan.at("today_route"))
    labels.push_back(std::to_string(labels.size() + 1) + ". " + step.get<std::string>());
  return labels;
}

std::vector<PlanDetail> plan_detail_cards(const Json& plan) {
  // Each field must hold a string to become a card body, and this order is the screen's card
  // order.
  return {{"Current Focus", plan.at("focus")},
          {"Current Stage", plan.at("current_stage")},
          {"Up Next", plan.at("up_next")},
          {"Later", plan.at("later")},
          {"Plan Note", plan.at("note")}};
}

std::string format_testing_progress_text(double total_testing_minutes, bool uploaded) {
  // The eligibility test uses the unrounded total. So 9.96 minutes shows as 10.0 yet stays not
  // eligible, with the 0.04 still needed rounding to zero more minutes.
  const bool eligible = total_testing_minutes >= kGiftCardMinutes;
  // The same mark heads both the time line and the eligibility line; the upload line carries its
  // own.
  const std::string time_mark = eligible ? "\u2713" : "\u25cb";
  const std::string eligibility =
      eligible ? "Gift Card Status: Eligible"
               : "Gift Card Status: Not yet eligible (" +
                     format_float(round_half_even(kGiftCardMinutes - total_testing_minutes, 1)) +
                     " more minutes needed)";
  const std::string upload =
      uploaded ? "\u2713 Test Data Upload: Uploaded" : "\u25cb Test Data Upload: Not uploaded yet";
  // A heading, a 16-dash rule as long as "Testing Progress", then three status lines, joined by
  // single line breaks.
  return join({"Testing Progress", std::string(16, '-'),
               time_mark + " Completed Testing Time: " +
                   format_float(round_half_even(total_testing_minutes, 1)) + " / 10 minutes",
               time_mark + " " + eligibility, upload},
              "\n");
}

}  // namespace ks
