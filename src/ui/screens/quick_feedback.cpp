// The quick feedback screen as one of the window's start-frame screens.
#include <QVBoxLayout>

#include "ui/screens/quick_feedback_screen.hpp"
#include "ui/style.hpp"
#include "ui/typing_app.hpp"

namespace ks {

void TypingApp::show_quick_feedback_placeholder() {
  tooltips.hide_tooltip();
  dismiss_feedback_hint("feedback_button_clicked");
  QVBoxLayout* layout = switch_to_start_frame();
  add_quick_feedback_screen(
      layout, *controller_, [this](QBoxLayout* parent) { add_current_user_badge(parent); },
      [this] { show_lesson_screen(); });
}

}  // namespace ks
