// "Daily Summary Details": the longer report behind today's summary.
#include "ui/screens/screen_parts.hpp"
#include "ui/style.hpp"
#include "ui/typing_app.hpp"

namespace ks {

void TypingApp::show_today_learning_summary_details_screen() {
  QVBoxLayout* screen = switch_to_start_frame();
  add_spaced(screen,
             make_label({.text = "Daily Summary Details", .size = 28, .style = FontStyle::bold}),
             {30, 4});
  add_current_user_badge(screen);
  add_spaced(screen,
             make_label({.text = "A more detailed beta report behind the plain-language summary.",
                         .size = 12,
                         .fg = kMutedText}),
             {10, 12});
  // The reading line replaces the report while the history is still being read. It is handed this
  // screen's own builder, and the report is built only when it returns false.
  if (!add_history_reading_line_while_reading(
          screen, [this] { show_today_learning_summary_details_screen(); }, Qt::AlignHCenter)) {
    const QString report = QString::fromStdString(app().build_today_learning_summary_text());
    add_spaced(screen,
               screen_parts::make_text_box({.rows = 25, .columns = 92, .scroll_bar = true}, report,
                                           "Daily summary details report"),
               {0, 16});
  }
  screen->addStretch(1);
  // The bar's main action goes back to the summary screen. Its last callback is this screen's own
  // builder, matching the one given to the reading line.
  add_bottom_utility_bar(
      screen, [this] { show_today_learning_summary_screen(); }, "Back to Summary", true, {}, "Back",
      [this] { show_today_learning_summary_details_screen(); });
  // Called last, after every label, text box and bar has been added to the frame.
  screen_parts::name_by_text(start_frame);
}

}  // namespace ks
