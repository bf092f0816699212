/*
 * The shared body of the developer report screens: title, user badge, message and one read-only
 * text box on the page. The bottom bar goes on start_frame's outer layout, so the caller must
 * already have called switch_to_start_frame.
 */
#include "ui/screens/developer_report_screen.hpp"

#include "ui/screens/screen_parts.hpp"
#include "ui/style.hpp"

namespace ks {

QWidget* add_developer_report(TypingApp& app, QVBoxLayout* screen, const DeveloperReportLook& look,
                              TypingApp::Command this_screen) {
  add_spaced(screen, make_label({.text = look.title, .size = 28, .style = FontStyle::bold}),
             {40, 12});
  app.add_current_user_badge(screen);
  add_spaced(screen, make_label({.text = look.message, .size = 12, .fg = kMutedText, .wrap = 680}),
             {14, 16});
  QWidget* box = screen_parts::make_text_box({.rows = look.rows, .columns = look.columns},
                                             look.report, look.title);
  add_spaced(screen, box, {0, 16});
  screen->addStretch(1);
  // The bar stays below the scrolling page, always in view.
  app.add_bottom_utility_bar(
      static_cast<QVBoxLayout*>(app.start_frame->layout()),
      [&app] { app.show_developer_tools_screen(); }, "Back", true, {}, "Back",
      std::move(this_screen));
  screen_parts::name_by_text(app.start_frame);
  return box;
}

}  // namespace ks
