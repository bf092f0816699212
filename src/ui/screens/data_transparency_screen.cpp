// "What KeyStave Records": the fixed statement of what is and is not recorded.
#include "flow/texts/profile_texts.hpp"
#include "ui/screens/screen_parts.hpp"
#include "ui/style.hpp"
#include "ui/typing_app.hpp"

namespace ks {

// Shows only the fixed text from data_transparency_statement(). Nothing on this screen changes any
// state.
void TypingApp::show_data_transparency_screen() {
  QVBoxLayout* screen = switch_to_start_frame();
  add_spaced(screen,
             make_label({.text = "What KeyStave Records", .size = 28, .style = FontStyle::bold}),
             {40, 12});
  add_current_user_badge(screen);
  add_spaced(screen,
             make_label({.text = "Plain-English summary of what KeyStave saves during beta "
                                 "testing.",
                         .size = 12,
                         .fg = kMutedText,
                         .wrap = 680}),
             {14, 16});
  // The box is 16 rows by 92 columns. Unlike the other text boxes in these screens, it requests a
  // scroll bar from make_text_box.
  add_spaced(screen,
             screen_parts::make_text_box({.rows = 16, .columns = 92, .scroll_bar = true},
                                         QString::fromStdString(data_transparency_statement()),
                                         "What KeyStave records"),
             {0, 12});
  screen->addStretch(1);
  // Back leads to the My Data screen, and Save Feedback returns here.
  add_bottom_utility_bar(
      screen, [this] { show_my_data_screen(); }, "Back", true, {}, "Back",
      [this] { show_data_transparency_screen(); });
  screen_parts::name_by_text(start_frame);
}

}  // namespace ks
