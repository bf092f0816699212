// The baseline check: showing its prompts, keeping each prompt's summary, storing the
// profile baseline record, and the closing screen that leads to the start button.
#include <ostream>

#include "flow/controller/app_controller.hpp"
#include "flow/controller/baseline_record.hpp"
#include "flow/texts/colours.hpp"

namespace ks {
void AppController::start_baseline_check() {
  // A check started again (the wizard run once more) replaces whatever the last one left:
  // its pending closing steps, its start button, its prompt summaries. A sentence held
  // for the history's reading is finished first, as the sentence it was.
  settle_held_completion();
  cancel_baseline_timers();
  if (view_) view_->destroy_start_adaptive_button();
  set_typing_open(true);
  state_.baseline_active = true;
  state_.baseline_step = 0;
  state_.current_baseline_stats.clear();
  show_baseline_prompt();
}

void AppController::show_baseline_prompt() {
  const auto step = static_cast<std::size_t>(state_.baseline_step);
  const std::size_t count = state_.baseline_prompts.size();
  start_sentence(state_.baseline_prompts.at(step));

  if (view_) {
    view_->set_prompt_text(state_.target_text);
    view_->clear_input();
  }
  update_coach_panel({.wpm = "--"});
  if (step == 0) end_final_speed_display();

  const std::string lesson_type =
      "Baseline Check (" + std::to_string(step + 1) + " of " + std::to_string(count) + ")";
  if (view_) {
    view_->set_status(step == 0 ? "Baseline check: type naturally" : "Good. Keep typing naturally.",
                      kSuccessGreen);
    view_->set_lesson_type_text(lesson_type);
  }
  if (step == 0)
    update_coach_panel({.focus = lesson_type,
                        .status = "Quietly observing your starting rhythm.",
                        .pattern = "Baseline data",
                        .errors = "Observing..."});
  else
    update_coach_panel({.focus = lesson_type,
                        .status = "Continuing the baseline check.",
                        .pattern = "Timing and rhythm"});
  update_prompt_colors("");
  update_keyboard_highlight("");
  if (view_) view_->focus_input();
}

void AppController::handle_baseline_complete(const SessionStatistics& statistics) {
  if (!state_.baseline_active) return;
  state_.current_baseline_stats.push_back(
      build_baseline_prompt_summary(statistics, capture_.error_events()));
  ++state_.baseline_step;
  if (static_cast<std::size_t>(state_.baseline_step) < state_.baseline_prompts.size()) {
    show_baseline_prompt();
    return;
  }
  state_.baseline_active = false;
  const Json record = build_profile_baseline_record(state_.current_baseline_stats, clock.now());
  state_.profile_baselines[state_.current_user] = record;
  console_ << "PROFILE BASELINE SAVED:\n" << dumps_indent(record, 4) << "\n";
  // A failed save must not strand the typist after the last prompt: the record stays in
  // memory and goes out with the next save, at the latest with the next counted key.
  save_settings_keeping_changes();
  learning_.baseline_wpm = mean_baseline_wpm(state_.current_baseline_stats);
  show_baseline_complete_screen();
}

void AppController::show_baseline_complete_screen() {
  set_typing_open(false);
  if (view_) {
    view_->clear_input();
    view_->set_prompt_text("Baseline complete!");
    view_->set_status("Reviewing your starting rhythm...", kSuccessGreen);
    view_->set_detail_text("");
    view_->set_lesson_type_text("Preparing Adaptive Lessons");
  }
  update_coach_panel({.focus = "Preparing Adaptive Lessons",
                      .status = "Reviewing your starting rhythm.",
                      .pattern = "Building starting profile"});
  if (view_) view_->light_key({});

  cancel_baseline_timers();
  const auto status_step = [this](const char* text) {
    return [this, text] {
      if (view_) view_->set_status(text, kSuccessGreen);
    };
  };
  baseline_timers_ = {
      timers_->start_timer(1500, status_step("Checking timing patterns...")),
      timers_->start_timer(3000, status_step("Preparing your first adaptive lesson...")),
      timers_->start_timer(4500, [this] { show_adaptive_ready_message(); }),
  };
}

void AppController::set_typing_open(bool open) {
  typing_open_ = open;
  if (view_) view_->set_input_enabled(open);
}

void AppController::cancel_baseline_timers() {
  for (const Timers::Id id : baseline_timers_) timers_->cancel_timer(id);
  baseline_timers_.clear();
}

void AppController::show_adaptive_ready_message() {
  if (view_) {
    view_->set_prompt_text("KeyStave is ready.");
    view_->set_status("Your lessons will now adapt as you practice.", kSuccessGreen);
    view_->set_detail_text("Click below when you're ready to begin.");
  }
  update_coach_panel({.focus = "Ready",
                      .status = "Your first adaptive lesson is prepared.",
                      .pattern = "Adaptive lessons"});
  if (view_) {
    view_->destroy_start_adaptive_button();
    view_->show_start_adaptive_button([this] { start_adaptive_lessons(); });
  }
}

}  // namespace ks
