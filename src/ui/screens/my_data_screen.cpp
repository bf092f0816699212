// "My Data": what is saved for the current profile on this computer, and the way to
// the transparency statement and to submitting test data.
#include <QScrollArea>

#include "ui/guarded.hpp"
#include "ui/screens/screen_parts.hpp"
#include "ui/style.hpp"
#include "ui/typing_app.hpp"

namespace ks {

void TypingApp::show_my_data_screen() {
  QVBoxLayout* screen = switch_to_start_frame();
  add_spaced(screen, make_label({.text = "My Data", .size = 28, .style = FontStyle::bold}),
             {34, 12});
  add_current_user_badge(screen);
  add_spaced(screen,
             make_label({.text = "This screen shows the local data KeyStave has saved for the "
                                 "current profile on this computer.",
                         .size = 13,
                         .fg = kMutedText,
                         .wrap = 640}),
             {18, 18});
  // Both the card and the box are summed over the whole history.
  if (!add_history_reading_line_while_reading(
          screen, [this] { show_my_data_screen(); }, Qt::AlignHCenter)) {
    add_testing_progress_card(screen, Qt::AlignHCenter);
    add_spaced(screen,
               screen_parts::make_text_box({.rows = 17, .columns = 78},
                                           QString::fromStdString(app().my_data_text()),
                                           "Profile data saved locally"),
               {0, 18});
  }
  auto* records =
      make_button({.text = "What KeyStave Records", .size = 12, .bg = kCyan, .width_chars = 24});
  connect(records, &QPushButton::clicked, this,
          guarded(records, [this] { show_data_transparency_screen(); }));
  tooltips.add_tooltip(records,
                       "See a plain-English explanation of what KeyStave saves during beta "
                       "testing.");
  add_spaced(screen, records, {0, 10});
  auto* submit =
      make_button({.text = "Submit Test Data", .size = 12, .bg = kSuccessGreen, .width_chars = 22});
  connect(submit, &QPushButton::clicked, this,
          guarded(submit, [this] { show_submit_test_data_screen(); }));
  tooltips.add_tooltip(submit, "Review and prepare your local testing data for submission.");
  add_spaced(screen, submit, {0, 22});
  screen->addStretch(1);
  // The bar stays below the scrolling page, always in view.
  auto* frame_layout = static_cast<QVBoxLayout*>(start_frame->layout());
  add_bottom_utility_bar(
      frame_layout, [this] { show_start_screen(); }, "Back", true, {}, "Back",
      [this] { show_my_data_screen(); });
  screen_parts::name_by_text(start_frame);
}

}  // namespace ks
