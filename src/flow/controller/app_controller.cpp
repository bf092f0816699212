#include "flow/controller/app_controller.hpp"

#include "core/library_smoke_test.hpp"
#include "core/resources.hpp"
#include "core/session_record.hpp"
#include "engine/lesson_choosers.hpp"
#include "flow/texts/coach_status.hpp"
#include "keymap/xkb_layout.hpp"
#include "records/unreadable_sessions.hpp"
#include "support/text.hpp"

namespace ks {

AppController::AppController(std::filesystem::path data_folder, Clock& clock_, Random& random_,
                             ShellWindow& window, DeveloperMode developer_mode,
                             std::ostream& console)
    : library(build_lesson_library()),
      clock(clock_),
      random(random_),
      state_(developer_mode),
      window_(window),
      console_(console),
      debug_log_(
          data_folder / DEBUG_LOG_FILE, clock_, [this] { return state_.current_user; }, console),
      sessions_(sessions_file_path(data_folder), WithSessionIndex{console}) {
  state_.data_folder = std::move(data_folder);
  state_.current_lesson_id = random.uuid4();
  state_.wizard_background_path = resource_path("wizard_background.png");
  state_.baseline_prompts = library.baseline_prompts;
  keyboard_layout_ = us_layout();
  ++keyboard_layout_version_;
  if (state_.developer_mode) run_lesson_library_smoke_test(library, console_);
}

void AppController::attach_lesson_view(LessonView& view) {
  view_ = &view;
  view_->show_keyboard_layout(keyboard_layout_, state_.show_finger_colours);
}

const std::string& AppController::choose_first_sentence() {
  LessonChoosers choosers{library, learning_.recent_sentences, random};
  state_.target_text = choosers.get_general_lesson_text();
  return state_.target_text;
}

void AppController::record_app_started() {
  write_debug_event("app_started");
  update_last_known_state("app_started");
  // Every screen carries on as if the history were empty and completion saves nothing
  // to it; the typist hears why once, and the file stays as it is.
  if (const auto why = unreadable_file_reason(sessions_.file())) {
    report_unreadable_sessions(sessions_.file(), *why, console_);
    start_notices_.push_back(
        {"Practice history not readable",
         "KeyStave could not read your practice history (" + sessions_.file().filename().string() +
             "):\n" + *why +
             "\n\nIt leaves that file as it is. Your progress shows as empty, and the "
             "sentences you finish are not saved until the file can be read again."});
  }
  // A practised profile's file runs to gigabytes: counting its records the first time
  // takes seconds, and the history and recent sessions of a profile with few records
  // may be far back. The typist should not wait for that after the first sentence.
  sessions_.start_background_read(state_.current_user, get_today_date_string(clock));
}

std::string AppController::typed_text() const {
  if (!view_) return "";
  return strip(view_->input_text());
}

void AppController::update_coach_panel(const CoachPanelUpdate& update) {
  if (!view_) return;
  if (update.focus) view_->set_coach_line(CoachLine::focus, *update.focus);
  if (update.status)
    view_->set_coach_line(CoachLine::status, short_status_for_panel(*update.status));
  if (update.wpm) view_->set_coach_line(CoachLine::wpm, *update.wpm);
  if (update.pattern) view_->set_coach_line(CoachLine::pattern, *update.pattern);
  if (update.errors) view_->set_coach_line(CoachLine::errors, *update.errors);
}

}  // namespace ks
