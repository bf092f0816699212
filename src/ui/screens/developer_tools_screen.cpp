// "Developer Tools": the developer build's menu of review and check screens.
#include "ui/guarded.hpp"
#include "ui/screens/screen_parts.hpp"
#include "ui/style.hpp"
#include "ui/typing_app.hpp"

namespace ks {

// A menu of three tool buttons in a bordered panel, plus one disabled button. Each tool button
// opens its screen directly.
void TypingApp::show_developer_tools_screen() {
  QVBoxLayout* screen = switch_to_start_frame();
  add_spaced(screen, make_label({.text = "Developer Tools", .size = 28, .style = FontStyle::bold}),
             {70, 16});
  add_current_user_badge(screen);
  add_spaced(screen,
             make_label({.text = "Developer-only tools for reviewing local feedback, bug "
                                 "reports, profile data, and beta testing information.",
                         .size = 13,
                         .fg = kMutedText,
                         .wrap = 620}),
             {20, 24});

  QFrame* panel =
      make_panel({.bg = kRaisedBg, .border = kBorder, .border_width = 2, .pad_x = 28, .pad_y = 24});
  QVBoxLayout* tools = panel_layout(panel);
  tools->setSpacing(px(12));
  // Makes one tool button with the given text, colour, command and tooltip and appends it to the
  // panel. The reference captures hold because the lambda is used only inside this method.
  auto add_tool = [&](const QString& text, const QString& bg, Command command,
                      const char* tooltip) {
    // "&" would mark a shortcut key; doubled it shows as itself.
    QPushButton* button = make_button(
        {.text = QString(text).replace("&", "&&"), .size = 12, .bg = bg, .width_chars = 28});
    // The accessible name keeps the single "&", so the text is read out as written.
    button->setAccessibleName(text);
    connect(button, &QPushButton::clicked, this, guarded(button, std::move(command)));
    tooltips.add_tooltip(button, tooltip);
    tools->addWidget(button);
  };
  add_tool(
      "Feedback & Data Review", kPurple, [this] { show_feedback_data_review_screen(); },
      "Review saved feedback, bug reports, and local testing data.");
  add_tool(
      "Submission Package Review", kRaisedBg, [this] { show_submission_package_review_screen(); },
      "review local submission packages created from tester data.");
  add_tool(
      "Beta Self-Test", kCyan, [this] { show_beta_self_test_screen(); },
      "Run a local health check for the current beta build.");
  QPushButton* coming = make_button({.text = "Bug Report Filters - Coming Soon",
                                     .size = 12,
                                     .bg = kRaisedBg,
                                     .fg = kMutedText,
                                     .width_chars = 28});
  // The disabled rule is added to the helper's stylesheet so the greyed text takes a colour chosen
  // for the raised background instead of the default disabled colour.
  coming->setStyleSheet(
      coming->styleSheet() +
      QString("QPushButton:disabled { color: %1; }").arg(disabled_text_on(kMutedText, kRaisedBg)));
  coming->setEnabled(false);
  tools->addWidget(coming);
  add_spaced(screen, panel, {0, 24});

  screen->addStretch(1);
  // Back goes to the start screen, and Save Feedback returns here through the current-screen
  // command.
  add_bottom_utility_bar(
      screen, [this] { show_start_screen(); }, "Back", true, {}, "Back",
      [this] { show_developer_tools_screen(); });
  screen_parts::name_by_text(start_frame);
}

}  // namespace ks
