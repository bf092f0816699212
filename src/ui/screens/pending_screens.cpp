// Screens and steps that other parts of the program provide. Each is one function, so a
// screen replaces its own body here; until then its button opens a placeholder screen.
#include "ui/typing_app.hpp"

namespace ks {
namespace {

const QString kNotYet = "This screen is not available in this beta build yet.";

}  // namespace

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
