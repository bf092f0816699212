// The first screens' records: the beta intro and start-here flags, the feedback hint,
// the practice plan and the testing progress of the current profile.
#include <system_error>

#include "flow/controller/app_controller.hpp"
#include "flow/texts/home_texts.hpp"
#include "flow/texts/practice_plan.hpp"
#include "records/summary_performance.hpp"

namespace ks {

void AppController::continue_to_keystave() {
  state_.beta_intro_seen = true;
  save_settings();
}

// Gives text only while a read-ahead is running and the sessions file is at least
// HISTORY_READ_SHOWN_FROM_BYTES long, so a short history never shows the reading message. A
// failure to get the file size counts as no text.
std::optional<std::string> AppController::history_reading_text() const {
  const auto progress = sessions_.read_ahead_progress();
  if (!progress) return std::nullopt;
  std::error_code ec;
  const auto size = std::filesystem::file_size(sessions_.file(), ec);
  if (ec || size < HISTORY_READ_SHOWN_FROM_BYTES) return std::nullopt;
  return ks::history_reading_text(*progress);
}

void AppController::mark_start_here_prompt_seen() {
  state_.start_here_prompt_seen = true;
  save_settings();
}

void AppController::record_feedback_hint_shown(const std::string& button_text) {
  write_debug_event("feedback_hint_shown",
                    {{"hint_location", "coach_panel"}, {"button_text", button_text}});
}

bool AppController::dismiss_feedback_hint(const std::string& source) {
  // Only the first dismissal saves and logs and returns true; every later call returns false and
  // changes nothing.
  if (state_.feedback_hint_seen) return false;
  state_.feedback_hint_seen = true;
  save_settings();
  write_debug_event("feedback_hint_dismissed", {{"source", source}});
  return true;
}

const Json& AppController::build_today_route() {
  // Rebuilt from the practice focus and plan stage each time. The returned reference points into
  // state_ and shows the next rebuild.
  state_.today_route = build_gapp_today_route(state_.practice_focus, state_.current_plan_stage);
  return state_.today_route;
}

std::string AppController::format_testing_progress_text() {
  const Json summary =
      get_performance_summary_for_profile(sessions(), state_.current_user, console_);
  // at() throws if the summary has no total_testing_minutes entry.
  const double minutes = summary.at("total_testing_minutes").get<double>();
  bool uploaded = false;
  if (const auto stats = state_.profile_stats.find(state_.current_user);
      stats != state_.profile_stats.end() && stats->is_object()) {
    const auto id = stats->find("last_successful_submission_id");
    // Counts as uploaded for any non-null id except an empty string: "" gives false, while "abc"
    // or 42 give true.
    if (id != stats->end() && !id->is_null())
      uploaded = !id->is_string() || !id->get_ref<const std::string&>().empty();
  }
  return ks::format_testing_progress_text(minutes, uploaded);
}

WizardMove AppController::next_wizard_page(const std::vector<WizardPage>& pages,
                                           const std::optional<std::string>& entry_text) {
  // Moves between pages and their effects on the state are worked out by the free function.
  return ks::next_wizard_page(state_, pages, entry_text);
}

WizardMove AppController::previous_wizard_page() { return ks::previous_wizard_page(state_); }

}  // namespace ks
