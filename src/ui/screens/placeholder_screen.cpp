// A screen with a title, the badge, one message and a way back to the start screen:
// for features that are not offered yet.
#include "ui/guarded.hpp"
#include "ui/style.hpp"
#include "ui/typing_app.hpp"

namespace ks {

void TypingApp::show_placeholder_screen(const QString& title, const QString& message) {
  QVBoxLayout* screen = switch_to_start_frame();
  screen->addSpacing(px(80));
  add_spaced(screen, make_label({.text = title, .size = 28, .style = FontStyle::bold}), {0, 20});
  add_current_user_badge(screen);
  screen->addSpacing(0);
  add_spaced(screen, make_label({.text = message, .size = 13, .fg = kMutedText, .wrap = 500}),
             {0, 30});
  auto* back = make_button({.text = "Back", .size = 12, .bg = kSuccessGreen, .width_chars = 16});
  connect(back, &QPushButton::clicked, this, guarded(back, [this] { show_start_screen(); }));
  add_spaced(screen, back, {10, 10});
  screen->addStretch(1);
}

}  // namespace ks
