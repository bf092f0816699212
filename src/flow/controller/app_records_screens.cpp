// The options and the figures behind the screens over the typist's own records.
#include <ostream>

#include "core/session_record.hpp"
#include "flow/controller/app_controller.hpp"
#include "flow/texts/profile_texts.hpp"
#include "records/feedback_events.hpp"
#include "records/profiles.hpp"
#include "records/summary_performance.hpp"
#include "records/summary_profile.hpp"
#include "records/unreadable_sessions.hpp"
#include "support/files.hpp"

namespace ks {

void AppController::toggle_sound() {
  state_.sound_enabled = !state_.sound_enabled;
  // The button text follows the new value before the save, and a failing save throws after the
  // change has already been made.
  if (view_) view_->set_sound_button_text(state_.sound_enabled ? "Sound: On" : "Sound: Off");
  save_settings();
}

void AppController::toggle_visual_feedback() {
  // Nothing on screen is redrawn here; pulse_correct and pulse_incorrect read the flag at each
  // pulse.
  state_.visual_feedback_enabled = !state_.visual_feedback_enabled;
  save_settings();
}

bool AppController::apply_window_size() {
  const std::string& choice = state_.selected_window_size;
  const auto size = window_size_for_choice(choice);
  // A choice with no known size leaves the window and the label unchanged.
  if (!size) return false;
  // The label comes from the choice's prefix: "Compact..." gives Compact, "Large..." gives Large,
  // and any other choice gives Standard.
  const char* label = choice.starts_with("Compact") ? "Compact"
                      : choice.starts_with("Large") ? "Large"
                                                    : "Standard";
  set_window_size(label, *size);
  return true;
}

Json AppController::current_profile_summary() const {
  // Built again on each call from the current profile's records; the session count arrives as a
  // callback, so the summary code asks for it only for the names it needs.
  return get_current_profile_summary(
      {state_.data_folder, state_.current_user, state_.profile_stats, state_.profile_baselines,
       [this](const std::string& name) {
         // Counts in the sessions file, with read problems reported to the console.
         return ks::count_sessions_for_profile(sessions_, name, console_);
       },
       console_});
}

std::string AppController::current_profile_summary_text() const {
  return format_profile_summary(current_profile_summary());
}

std::string AppController::profile_overview_text() const {
  return ks::profile_overview_text(current_profile_summary());
}

std::string AppController::profile_baseline_text() const {
  return ks::profile_baseline_text(state_.profile_baselines, state_.current_user);
}

std::string AppController::advanced_stats_text() const {
  return ks::advanced_stats_text(
      current_profile_summary(),
      profile_baseline_record(state_.profile_baselines, state_.current_user));
}

std::string AppController::my_data_text() const {
  const Json summary = current_profile_summary();
  // A summary without feedback_events shows 0.
  return my_data_profile_text(summary, summary.value("feedback_events", 0LL),
                              format_performance_summary(get_performance_summary_for_profile(
                                  sessions_, state_.current_user, console_)));
}

FeedbackForm AppController::submit_general_feedback(const std::string& feedback_type,
                                                    FeedbackForm form) {
  const FeedbackContext context{state_.data_folder, state_.current_user, clock, "", "", console_};
  return ks::submit_general_feedback(context, feedback_type, std::move(form));
}

TodayFacts AppController::today_facts_of(const std::string& today) const {
  // When the history cannot be read, the second lambda's default TodayFacts stands in, so a
  // session_count of 0 hides the day's summary.
  return or_when_unreadable(
      sessions_.file(), console_,
      [&] { return *sessions_.today_facts(state_.current_user, today); },
      [] { return TodayFacts{}; });
}

TodayFacts AppController::today_facts() { return today_facts_of(get_today_date_string(clock)); }

bool AppController::has_today_learning_summary() { return today_facts().session_count > 0; }

Json AppController::build_today_learning_story_data() {
  return ks::build_today_learning_story_data(today_facts());
}

std::string AppController::build_today_learning_summary_text() {
  // The date is taken once, so the facts and the text agree about the same day even across
  // midnight.
  const std::string today = get_today_date_string(clock);
  return ks::build_today_learning_summary_text(
      state_.current_user, today, today_facts_of(today),
      get_performance_summary_for_profile(sessions_, state_.current_user, console_));
}

bool AppController::take_today_summary_hint() {
  // Offered at most once per run, and only after a lesson was completed in this run.
  if (state_.today_summary_hint_seen_this_run || !state_.lesson_completed_this_run) return false;
  // Returns false without marking the hint as seen, so it can still be offered once the read-ahead
  // is over.
  if (history_reading_text()) return false;  // asked again on a later start screen
  // Needs at least one session today.
  if (!has_today_learning_summary()) return false;
  state_.today_summary_hint_seen_this_run = true;
  return true;
}

}  // namespace ks
