#pragma once
// Tests and benchmarks arrange states that no command reaches (counters at a given
// count, a chosen target, a capture emptied between timing runs, scripted live coaching)
// through this seam.
// The program has no way to write the application state except its controller's commands.
#include "flow/controller/app_controller.hpp"

namespace ks {

struct StateSeam {
  static AppState& state(AppController& app) { return app.state_; }
  static LearningState& learning(AppController& app) { return app.learning_; }
  static SentenceCapture& capture(AppController& app) { return app.capture_; }
  static void clear_capture(AppController& app) { app.capture_.clear(); }
  // The guide panel as live coaching would leave it.
  static void update_coach_panel(AppController& app, const CoachPanelUpdate& update) {
    app.update_coach_panel(update);
  }
  // Live coaching the release handler consults instead of the coaching rules.
  static void set_live_coach(AppController& app, LiveCoach& coach) { app.coach_ = &coach; }
};

}  // namespace ks
