// The quick feedback screen as one of the window's start-frame screens.
#include <QVBoxLayout>

#include "ui/screens/quick_feedback_screen.hpp"
#include "ui/style.hpp"
#include "ui/typing_app.hpp"

namespace ks {

void TypingApp::show_quick_feedback_placeholder() {
  tooltips.hide_tooltip();
  switch_to_start_frame();
  auto* layout = new QVBoxLayout(start_frame);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  add_quick_feedback_screen(
      layout, *controller_,
      [this](QBoxLayout* parent) {
        auto* badge =
            make_label({.text = QString::fromStdString("Current User: " + state().current_user),
                        .size = 10,
                        .style = FontStyle::italic,
                        .fg = "#87CEEB"});
        badge->setAccessibleName(badge->text());
        add_spaced(parent, badge, {6, 0});
        current_user_badges.append(badge);
        tooltips.add_tooltip(badge, "Shows which user profile is currently active.");
      },
      [this] { show_lesson_screen(); });
}

}  // namespace ks
