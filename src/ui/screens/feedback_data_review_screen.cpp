// "Feedback & Data Review": the current profile's data in five lines and its newest
// saved feedback, for developers checking a tester's machine.
#include "ui/screens/screen_parts.hpp"
#include "ui/style.hpp"
#include "ui/typing_app.hpp"

namespace ks {

void TypingApp::show_feedback_data_review_screen() {
  QVBoxLayout* screen = switch_to_start_frame();
  add_spaced(screen,
             make_label({.text = "Feedback & Data Review", .size = 28, .style = FontStyle::bold}),
             {50, 12});
  add_current_user_badge(screen);
  // The overview counts the profile's sessions over the whole history.
  if (!add_history_reading_line_while_reading(
          screen, [this] { show_feedback_data_review_screen(); }, Qt::AlignHCenter)) {
    add_spaced(
        screen,
        screen_parts::make_info_box({.size = 11, .pad_x = 14, .pad_y = 10},
                                    QString::fromStdString(app().feedback_review_overview_text())),
        {18, 18});
  }
  add_spaced(screen,
             make_label({.text = "Recent Feedback Preview",
                         .size = 14,
                         .style = FontStyle::bold,
                         .fg = kSkyBlue}),
             {0, 8});
  // Left editable: a developer may mark up the preview; nothing reads it back.
  add_spaced(
      screen,
      screen_parts::make_text_box({.rows = 16, .columns = 82, .read_only = false},
                                  QString::fromStdString(app().feedback_review_preview_text()),
                                  "Recent Feedback Preview"),
      {0, 18});
  screen->addStretch(1);
  // The bar stays below the scrolling page, always in view.
  add_bottom_utility_bar(
      static_cast<QVBoxLayout*>(start_frame->layout()), [this] { show_developer_tools_screen(); },
      "Back", true, {}, "Back", [this] { show_feedback_data_review_screen(); });
  screen_parts::name_by_text(start_frame);
}

}  // namespace ks
