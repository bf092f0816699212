// "Advanced Stats: {user}": the profile summary and baseline record in full.
#include "ui/screens/screen_parts.hpp"
#include "ui/style.hpp"
#include "ui/typing_app.hpp"

namespace ks {

// Rebuilds the whole page each time it is called, so the builder passed below as this screen's own
// command redraws it with fresh text.
void TypingApp::show_advanced_stats_screen() {
  QVBoxLayout* screen = switch_to_start_frame();
  const QString user = QString::fromStdString(state().current_user);
  add_spaced(
      screen,
      make_label(
          {.text = "Advanced Stats: " + user, .size = 26, .style = FontStyle::bold, .wrap = 900}),
      {40, 12});
  add_current_user_badge(screen);
  add_spaced(screen,
             make_label({.text = "A more data-rich diagnostic view. This screen will become the "
                                 "deeper KeyStave stats layer over time.",
                         .size = 11,
                         .style = FontStyle::italic,
                         .fg = kMutedText,
                         .wrap = 620}),
             {18, 14});
  // The helper is handed this same builder to run again. When it returns true, the stats box is
  // left out and only what the helper added appears.
  if (!add_history_reading_line_while_reading(
          screen, [this] { show_advanced_stats_screen(); }, Qt::AlignHCenter)) {
    add_spaced(screen,
               screen_parts::make_text_box({.rows = 18, .columns = 78},
                                           QString::fromStdString(app().advanced_stats_text()),
                                           "Advanced stats"),
               {0, 16});
  }
  screen->addStretch(1);
  // Back goes to profile details. Save Feedback returns here, because the empty feedback-return
  // command falls through to the current-screen command.
  add_bottom_utility_bar(
      screen, [this] { show_profile_details_screen(); }, "Back", true, {}, "Back",
      [this] { show_advanced_stats_screen(); });
  screen_parts::name_by_text(start_frame);
}

}  // namespace ks
