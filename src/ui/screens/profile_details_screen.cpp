// "Profile Details: {user}": the current profile's overview and baseline timing.
#include "ui/guarded.hpp"
#include "ui/screens/screen_parts.hpp"
#include "ui/style.hpp"
#include "ui/typing_app.hpp"

namespace ks {

// Shows the current profile's details: a title with the user's name, the badge, an Overview box
// and a Baseline Timing box whose texts come from the app object, a note, and a button to the
// advanced stats. While add_history_reading_line_while_reading returns true, the overview box is
// left out, and that call is handed a callback that reruns this method. The baseline box is shown
// in either case.
void TypingApp::show_profile_details_screen() {
  QVBoxLayout* screen = switch_to_start_frame();
  const QString user = QString::fromStdString(state().current_user);
  add_spaced(
      screen,
      make_label(
          {.text = "Profile Details: " + user, .size = 26, .style = FontStyle::bold, .wrap = 900}),
      {50, 12});
  add_current_user_badge(screen);
  const auto heading = [](const QString& text) {
    return make_label({.text = text, .size = 14, .style = FontStyle::bold, .fg = kSkyBlue});
  };
  // One box look is shared by both info boxes, so they match in size and padding.
  const screen_parts::InfoBoxLook box{.size = 11, .pad_x = 14, .pad_y = 10};
  add_spaced(screen, heading("Overview"), {22, 6});
  // The overview counts the profile's sessions over the whole history.
  if (!add_history_reading_line_while_reading(
          screen, [this] { show_profile_details_screen(); }, Qt::AlignHCenter)) {
    add_spaced(
        screen,
        screen_parts::make_info_box(box, QString::fromStdString(app().profile_overview_text())),
        {0, 16});
  }
  add_spaced(screen, heading("Baseline Timing Diagnostics"), {8, 6});
  add_spaced(
      screen,
      screen_parts::make_info_box(box, QString::fromStdString(app().profile_baseline_text())),
      {0, 18});
  add_spaced(screen,
             make_label({.text = "More detailed timing, error, digraph, trigraph and progress "
                                 "stats will live here later.",
                         .size = 10,
                         .style = FontStyle::italic,
                         .fg = kMutedText,
                         .wrap = 560}),
             {0, 18});
  auto* advanced = make_button({.text = "View Advanced Stats", .size = 12, .width_chars = 22});
  connect(advanced, &QPushButton::clicked, this,
          guarded(advanced, [this] { show_advanced_stats_screen(); }));
  tooltips.add_tooltip(advanced, "Open the deeper diagnostic stats view for this profile.");
  add_spaced(screen, advanced, {0, 10});
  screen->addStretch(1);
  // Back leads to the profile chooser, and the last callback rebuilds this screen.
  add_bottom_utility_bar(
      screen, [this] { show_user_profile_screen(); }, "Back", true, {}, "Back",
      [this] { show_profile_details_screen(); });
  // Runs last, after every widget on the start frame exists.
  screen_parts::name_by_text(start_frame);
}

}  // namespace ks
