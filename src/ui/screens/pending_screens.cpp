// Screens and steps that other parts of the program provide. Each is one function, so a
// screen replaces its own body here; until then its button opens a placeholder screen.
#include "ui/typing_app.hpp"

namespace ks {
namespace {

const QString kNotYet = "This screen is not available in this beta build yet.";

}  // namespace

void TypingApp::show_user_profile_screen() {
  show_placeholder_screen("Choose User Profile", kNotYet);
}

void TypingApp::show_delete_profile_confirmation_screen() {
  show_placeholder_screen("Delete Selected Profile", kNotYet);
}

void TypingApp::show_options_screen() { show_placeholder_screen("Options", kNotYet); }

void TypingApp::show_my_data_screen() { show_placeholder_screen("My Data", kNotYet); }

void TypingApp::show_general_feedback_screen(Command /*return_command*/,
                                             const QString& /*back_text*/) {
  show_placeholder_screen("Feedback", kNotYet);
}

// Whether the current profile has a session recorded today. Today's summary is not
// offered yet, so its start-screen button stays hidden.
bool TypingApp::has_today_learning_summary() { return false; }

void TypingApp::show_today_learning_summary_screen() {
  show_placeholder_screen("What KeyStave Learned Today", kNotYet);
}

// Scheduled 250 ms after every build of the start screen; the "New Summary Available"
// popup comes with today's summary and does nothing until then.
void TypingApp::show_today_summary_hint_if_needed() {}

void TypingApp::show_developer_tools_screen() {
  show_placeholder_screen("Developer Tools", kNotYet);
}

// The guide panel's feedback button.
void TypingApp::show_quick_feedback_placeholder() {
  tooltips.hide_tooltip();
  dismiss_feedback_hint("feedback_button_clicked");
  show_placeholder_screen("Feedback / Lesson Issues", kNotYet);
}

// The wizard's way out (its last page or the skip link) calls this once the lesson
// screen is shown. The three-prompt baseline check is not offered yet, so the typist
// goes straight on with ordinary lessons.
void TypingApp::start_baseline_check() {}

}  // namespace ks
