// The start of adaptive lessons after the baseline check, and quick feedback on a lesson.
#include "engine/difficulty.hpp"
#include "engine/lesson_choosers.hpp"
#include "engine/lesson_plan.hpp"
#include "flow/controller/app_controller.hpp"
#include "flow/texts/colours.hpp"
#include "flow/texts/practice_plan.hpp"

namespace ks {

void AppController::start_adaptive_lessons() {
  // Pending closing-screen timers are cancelled first; otherwise a late one could set its status
  // text or show the start button again over the lesson.
  cancel_baseline_timers();
  if (view_) view_->destroy_start_adaptive_button();
  set_typing_open(true);
  if (view_) view_->clear_input();
  update_coach_panel({.wpm = "--"});

  state_.current_plan_stage = "Active Practice";
  // The stage is set first because the route is built from it.
  state_.today_route = build_gapp_today_route(state_.practice_focus, state_.current_plan_stage);
  const LessonPlan plan =
      choose_lesson_plan_from_feedback(state_.last_quick_feedback, state_.practice_focus);
  const std::string focus = normalize_practice_focus(state_.practice_focus);

  LessonChoosers choosers{library, learning_.recent_sentences, random};
  // After "too_repetitive" feedback, a fresh general lesson is drawn and given the current target.
  // Otherwise the plan's difficulty picks the lesson.
  start_sentence(state_.last_quick_feedback == "too_repetitive"
                     ? choosers.get_fresh_general_lesson(state_.target_text)
                     : choosers.get_lesson_by_difficulty(plan.difficulty));
  if (view_) {
    // start_sentence has set target_text by now, so the prompt shows the new sentence.
    view_->set_prompt_text(state_.target_text);
    view_->set_status("Adaptive lessons started.", kSuccessGreen);
    view_->set_detail_text("");
    view_->set_lesson_type_text("Lesson Type: " + focus + " (" + plan.lesson_type + ")");
  }
  update_coach_panel(
      {.focus = focus, .status = plan.status, .pattern = "Typing flow", .errors = "Ready."});

  write_debug_event("gapp_plan_used", {{"gapp_version", state_.gapp_version},
                                       {"practice_focus", focus},
                                       {"current_plan_stage", state_.current_plan_stage},
                                       {"lesson_type", plan.lesson_type},
                                       {"chosen_difficulty", plan.difficulty},
                                       {"today_route", state_.today_route}});
  // A failed save is only printed, so the lessons still start.
  save_settings_keeping_changes();

  update_prompt_colors("");
  update_keyboard_highlight("");
  if (view_) view_->focus_input();
  // The quick feedback is cleared only after the plan and the lesson choice have read it, so it
  // steers just this one start.
  clear_last_quick_feedback(state_.last_quick_feedback);
}

FeedbackForm AppController::submit_quick_feedback(const std::string& feedback_type,
                                                  FeedbackForm form) {
  // The lesson type is read from the view, and is empty when no view is attached.
  const FeedbackContext context{.data_folder = state_.data_folder,
                                .current_user = state_.current_user,
                                .clock = clock,
                                .target_text = state_.target_text,
                                .lesson_type = view_ ? view_->lesson_type_text() : "",
                                .console = console_};
  // These hooks let the free function write the feedback kind back into this controller's state
  // and counters.
  const QuickFeedbackHooks hooks{
      .set_last_quick_feedback =
          [this](const std::string& kind) { state_.last_quick_feedback = kind; },
      .record_quick_feedback_for_current_user =
          [this](const std::string& kind) { record_quick_feedback_for_current_user(kind); }};
  // The ks:: qualifier calls the namespace function, not this member of the same name.
  return ks::submit_quick_feedback(context, hooks, feedback_type, std::move(form));
}

}  // namespace ks
