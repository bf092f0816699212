// "Create Profile": a name entry whose button creates the profile and switches to it.
#include "support/text.hpp"
#include "ui/guarded.hpp"
#include "ui/screens/screen_parts.hpp"
#include "ui/style.hpp"
#include "ui/typing_app.hpp"

namespace ks {

// The status label starts empty and is filled only by the Create button. Rebuilding the screen,
// for example on returning from feedback, clears both the entry and the status.
void TypingApp::show_create_profile_screen() {
  QVBoxLayout* screen = switch_to_start_frame();
  add_spaced(screen, make_label({.text = "Create Profile", .size = 28, .style = FontStyle::bold}),
             {70, 16});
  add_current_user_badge(screen);
  add_spaced(screen,
             make_label({.text = "Enter a profile name. Full separate progress tracking is "
                                 "coming soon.",
                         .size = 13,
                         .fg = kMutedText,
                         .wrap = 520}),
             {20, 18});
  QLineEdit* entry = screen_parts::make_line_entry(14, 28, "Profile name");
  add_spaced(screen, entry, {0, 14});
  QLabel* status = make_label({.size = 11, .style = FontStyle::italic, .fg = kSkyBlue});
  status->setAccessibleName("Status");
  add_spaced(screen, status, {0, 12});
  auto* create =
      make_button({.text = "Create Profile", .size = 12, .bg = kSuccessGreen, .width_chars = 20});
  connect(create, &QPushButton::clicked, this, guarded(create, [this, entry, status] {
            // Surrounding whitespace is stripped once, so the same text is both passed on and
            // matched against the start of the result.
            const std::string name = strip(entry->text().toStdString());
            std::string result_text = app().create_profile_from_entry(name);
            // The name leads the result; set apart, a right-to-left name keeps the line in order.
            if (!name.empty() && result_text.starts_with(name))
              result_text = screen_parts::isolated(name) + result_text.substr(name.size());
            // Apart from the isolated name at its start, the text from create_profile_from_entry
            // is shown unchanged.
            const QString result = QString::fromStdString(result_text);
            set_shown_text(status, result, "Status");
          }));
  tooltips.add_tooltip(create, "Create and switch to this profile name.");
  add_spaced(screen, create, {8, 24});
  screen->addStretch(1);
  // Back goes to the user profile screen. Save Feedback returns here through the current-screen
  // command, because the return command is empty.
  add_bottom_utility_bar(
      screen, [this] { show_user_profile_screen(); }, "Back", true, {}, "Back",
      [this] { show_create_profile_screen(); });
  screen_parts::name_by_text(start_frame);
  // Focus is set after the page is built, so typing can start at once.
  entry->setFocus();
}

}  // namespace ks
