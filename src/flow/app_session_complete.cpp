// Session completion as it stands before the sentence analysis and the adaptive choice
// of the next sentence exist: the sentence is saved with what is known about it, its
// speed is shown, and a general sentence follows. The full completion replaces this file.
#include "core/session_duration.hpp"
#include "core/session_record.hpp"
#include "core/typing_statistics.hpp"
#include "engine/error_summary.hpp"
#include "engine/lesson_choosers.hpp"
#include "engine/session_quality.hpp"
#include "flow/app_controller.hpp"
#include "flow/speed_text.hpp"

namespace ks {

void AppController::handle_session_complete() {
  const std::string typed = typed_text();
  const bool clean = typed == state.target_text;
  if (state.active_error)
    state.error_events[*state.active_error]["ended_session_unresolved"] = true;
  const Json keystrokes(state.keystroke_log);
  const Json digraphs(state.digraph_log);
  const Json errors(state.error_events);
  const Json duration = calculate_current_session_duration(keystrokes, event_log());
  const std::string pressure = get_error_pressure(errors, clean);
  append_session_record(
      state.data_folder,
      build_session_record(
          {.timestamp = clock.now(),
           .user = state.current_user,
           .target_text = state.target_text,
           .final_typed_text = typed,
           .completed_clean = clean,
           .error_summary = summarize_error_events(errors, clean),
           .error_pressure = pressure,
           .error_events = errors,
           .session_duration = duration,
           .session_quality = analyze_current_session_quality(
               {keystrokes, digraphs, errors, state.target_text}, typed, clean, duration, pressure),
           .lesson_decision_receipt = state.pending_lesson_decision_receipt,
           .keystrokes = keystrokes,
           .digraphs = digraphs}));

  const Json statistics = session_statistics(keystrokes, state.error_latencies, event_log());
  show_final_speed(speed_text(statistics["wpm"]));
  if (view_) view_->clear_input();
  state.current_typing_start_time.reset();

  LessonChoosers choosers{library, state.recent_sentences, random};
  state.target_text = choosers.get_general_lesson_text();
  state.current_lesson_id = random.uuid4();
  state.last_logged_coaching_message.reset();
  state.last_logged_coaching_anchor.reset();
  if (view_) view_->set_prompt_text(state.target_text);
  update_prompt_colors("");
  update_keyboard_highlight("");
  state.clear_capture_state();
}

}  // namespace ks
