// Session completion, and holding it while the read-ahead reads a long history.
#include <ostream>
#include <utility>

#include "flow/controller/app_controller.hpp"
#include "flow/controller/session_completion.hpp"
#include "flow/texts/colours.hpp"
#include "flow/texts/home_texts.hpp"

namespace ks {
namespace {

constexpr int HELD_COMPLETION_POLL_MS = 100;

}  // namespace

void AppController::handle_session_complete() {
  if (history_reading_text()) return hold_completion();
  run_completion(std::nullopt);
}

// Completion works on a copy of what the run has learned, so a completion that throws
// part-way leaves the run's learning as it was.
void AppController::run_completion(std::optional<CompletedSentence> held) {
  SessionCompletion completion(*this, std::move(held));
  learning_ = completion.run(learning_);
  if (completion.baseline_statistics()) handle_baseline_complete(*completion.baseline_statistics());
}

// The keys are all captured already; what the box shows and the clock are taken now, so
// the record is the one an immediate completion would have saved. The box is closed
// meanwhile: a key typed now belongs to no sentence, as none is in the prompt yet.
void AppController::hold_completion() {
  held_completion_ = HeldCompletion{{.typed = typed_text(), .completed_at = clock.now()}};
  write_debug_event("session_completion_held", {{"reason", "reading_practice_history"}});
  set_typing_open(false);
  poll_held_completion();
}

void AppController::poll_held_completion() {
  if (!held_completion_) return;
  if (const auto progress = sessions_.read_ahead_progress()) {
    if (view_) view_->set_status(ks::history_reading_text(*progress), kSkyBlue);
    held_completion_->poll =
        timers_->start_timer(HELD_COMPLETION_POLL_MS, [this] { poll_held_completion(); });
    return;
  }
  run_held_completion();
}

void AppController::run_held_completion() {
  CompletedSentence sentence = std::move(held_completion_->sentence);
  held_completion_.reset();
  set_typing_open(true);
  if (view_) view_->focus_input();
  run_completion(std::move(sentence));
}

void AppController::settle_held_completion() {
  if (!held_completion_) return;
  timers_->cancel_timer(held_completion_->poll);
  sessions_.wait_for_background_read();
  run_held_completion();
}

void AppController::report_completion_save_failure(const std::string& error) {
  console_ << "Could not save the session: " << error << std::endl;
  if (view_)
    view_->set_status("Could not save this sentence. It is kept; the next key tries again.",
                      kMarkWrong);
  if (completion_save_failure_shown_) return;
  completion_save_failure_shown_ = true;
  window_.show_error("KeyStave could not save",
                     "KeyStave could not save this sentence:\n" + error +
                         "\n\nWhat you typed is kept. KeyStave tries again at your next key.");
}

}  // namespace ks
