/*
 * Builds today's route for the practice plan as a Json object. The focus is normalised and matched
 * against a fixed table of five routes. The chosen route's four steps and three texts are copied
 * out beside the stage the caller passes in. Nothing is kept between calls, so the same focus and
 * stage always give the same object.
 */
#include "flow/practice_plan.hpp"

#include <array>

#include "engine/lesson_plan.hpp"

namespace ks {
namespace {

// One row of the table: the focus name it matches and the texts shown for it. Each route has
// exactly four steps, so today_route always has four entries.
struct Route {
  const char* focus;
  std::array<const char*, 4> steps;
  const char* up_next;
  const char* later;
  const char* note;
};

// Build Comfort comes first: it is also the route of every unknown focus.
const std::array<Route, 5> ROUTES = {{
    {"Build Comfort",
     {"Warm up naturally", "Build clean, comfortable completions",
      "Watch common transition slowdowns", "Review what KeyStave noticed"},
     "Transition smoothing and recovery practice",
     "Controlled speed practice when the signals look steady",
     "This route protects comfort while still building toward progress."},
    {"Learn the Basics",
     {"Start with short, clear sentences", "Build clean completions",
      "Keep the typing surface calm", "Review what felt understandable"},
     "Gentle repetition with clearer typing rhythm.",
     "Comfort and accuracy practice",
     "This route emphasizes clarity, confidence, and familiar practice before adding "
     "challenge."},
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
}};

}  // namespace

Json build_gapp_today_route(const std::string& practice_focus, const std::string& current_stage) {
  const std::string focus = normalize_practice_focus(practice_focus);
  // Starting on the first route means a focus that matches no row still gets a plan. The match is
  // exact and case-sensitive, so normalize_practice_focus must yield one of the table's spellings
  // for any other route to be chosen.
  const Route* route = &ROUTES.front();
  for (const Route& r : ROUTES)
    if (focus == r.focus) route = &r;
  Json steps = Json::array();
  for (const char* step : route->steps) steps.push_back(step);
  return Json{{"focus", focus},
              {"current_stage", current_stage},
              {"today_route", std::move(steps)},
              {"up_next", route->up_next},
              {"later", route->later},
              {"note", route->note}};
}

}  // namespace ks
