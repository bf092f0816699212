// "Choose User Profile": the profile list with session counts and baselines, the
// current profile's summary, and the ways to create, inspect and delete profiles.
#include <QGridLayout>
#include <QScrollArea>

#include "flow/texts/profile_texts.hpp"
#include "ui/focus_in_view.hpp"
#include "ui/guarded.hpp"
#include "ui/screens/screen_parts.hpp"
#include "ui/style.hpp"
#include "ui/typing_app.hpp"

namespace ks {
namespace {

// Builds the profile chooser: the title and badge, an Active Profile Summary box, a button to the
// profile details, a fixed-size scrolling list with one button per saved profile, and a row with
// create and delete buttons above a Back bar. While the history is still being read, the summary
// is left out and every list button is built without a session count. A list button selects its
// own profile, but the delete button acts on the current profile. q only converts std::string to
// QString.
QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

void TypingApp::show_user_profile_screen() {
  QVBoxLayout* screen = switch_to_start_frame();
  add_spaced(screen,
             make_label({.text = "Choose User Profile", .size = 28, .style = FontStyle::bold}),
             {34, 10});
  add_current_user_badge(screen);
  add_spaced(screen,
             make_label({.text = "Choose who is practicing right now.",
                         .size = 13,
                         .fg = kMutedText,
                         .wrap = 520}),
             {8, 10});
  add_spaced(screen, make_label({.size = 11, .style = FontStyle::italic, .fg = kSkyBlue}), {0, 12});
  add_spaced(
      screen,
      make_label(
          {.text = "Active Profile Summary", .size = 11, .style = FontStyle::bold, .fg = kSkyBlue}),
      {4, 2});
  // The summary and the session counts are summed over the whole history.
  const bool reading = add_history_reading_line_while_reading(
      screen, [this] { show_user_profile_screen(); }, Qt::AlignHCenter);
  if (!reading) {
    // An empty look gives the info box its default size and padding.
    QLabel* summary = screen_parts::make_info_box({}, q(app().current_profile_summary_text()));
    tooltips.add_tooltip(summary, "Quick summary for the currently selected profile.");
    add_spaced(screen, summary, {0, 14});
  }
  auto* details =
      make_button({.text = "View Profile Details", .size = 11, .bg = kCyan, .width_chars = 22});
  connect(details, &QPushButton::clicked, this,
          guarded(details, [this] { show_profile_details_screen(); }));
  tooltips.add_tooltip(details, "Display deeper stats and diagnostics for this profile.");
  add_spaced(screen, details, {0, 8});

  QFrame* outer = screen_parts::make_card(kRaisedBg, kBorder, 2, 8);
  auto* canvas = new QScrollArea;
  canvas->setFrameShape(QFrame::NoFrame);
  canvas->setFocusPolicy(Qt::NoFocus);  // the profile buttons are the stops, not the list
  // The width is 560 for the 52-character buttons plus 16 for the always-on scroll bar, which is
  // styled 16 wide. At 130 high, rows beyond the visible ones have to be scrolled to.
  canvas->setFixedSize(px(560 + 16), px(130));
  canvas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  canvas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  set_background(canvas->viewport(), kRaisedBg);
  style_scroll_bar(canvas->verticalScrollBar(), 16);
  auto* list = new QWidget;
  set_background(list, kRaisedBg);
  auto* list_layout = new QVBoxLayout(list);
  list_layout->setContentsMargins(0, 0, 0, 0);
  list_layout->setSpacing(0);
  for (const std::string& name : state().user_profiles) {
    // While reading, nullopt is passed to profile_list_button_text in place of a count. Otherwise
    // count_sessions_for_profile is called once for each profile.
    const std::optional<long long> count =
        reading ? std::nullopt : std::optional(app().count_sessions_for_profile(name));
    const bool current = name == state().current_user;
    auto* button = make_button(
        {.text = q(
             screen_parts::isolated(name) +
             profile_list_button_text(name, count, state().profile_baselines).substr(name.size())),
         .size = 12,
         .bg = current ? kSuccessGreen : kRaisedBg,
         .width_chars = 52});
    connect(button, &QPushButton::clicked, this,
            guarded(button, [this, name] { app().select_profile(name); }));
    tooltips.add_tooltip(button, q("Switch to the " + screen_parts::isolated(name) + " profile."));
    add_spaced(list_layout, button, {5, 5});
  }
  list_layout->addStretch(1);
  // The list widget goes into the scroll area before keep_focus_in_view is applied to it.
  canvas->setWidget(list);
  keep_focus_in_view(canvas);
  canvas->setWidgetResizable(true);
  outer->layout()->addWidget(canvas);
  add_spaced(screen, outer, {0, 10});

  auto* management = new QWidget;
  // A fixed 600 by 40 strip with two equal columns puts create on the left and delete on the
  // right.
  management->setFixedSize(px(600), px(40));
  set_background(management, kScreenBg);
  auto* columns = new QGridLayout(management);
  columns->setContentsMargins(0, 0, 0, 0);
  columns->setColumnStretch(0, 1);
  columns->setColumnStretch(1, 1);
  auto* create = new QPushButton("Create New User Profile");
  // This button is styled by hand instead of through make_button. Its text colour comes from
  // text_colour_on, and focus_rule is appended so keyboard focus stays visible.
  create->setStyleSheet(
      QString("QPushButton { color: %1; background-color: %2; border: none; padding: 5px 8px; }")
          .arg(text_colour_on(kWhite, kRaisedBg), kRaisedBg) +
      focus_rule("QPushButton", kWhite));
  // The width is 24 columns of the button's own font plus 16 for the 8-pixel padding on each side.
  create->setMinimumWidth(columns_width(create->font(), 24) + 16);
  connect(create, &QPushButton::clicked, this,
          guarded(create, [this] { show_create_profile_screen(); }));
  tooltips.add_tooltip(create, "Create separate saved progress for a different user.");
  auto* remove = make_button(
      {.text = "Delete Selected Profile", .size = 10, .bg = kDanger, .width_chars = 24});
  connect(remove, &QPushButton::clicked, this,
          guarded(remove, [this] { app().delete_current_profile(); }));
  tooltips.add_tooltip(remove, "Delete the selected profile.");
  columns->addWidget(create, 0, 0, Qt::AlignLeft);
  columns->addWidget(remove, 0, 1, Qt::AlignRight);
  add_spaced(screen, management, {4, 6});
  screen->addStretch(1);
  add_bottom_utility_bar(
      screen, [this] { show_start_screen(); }, "Back", true, {}, "Back",
      [this] { show_user_profile_screen(); });
  // Runs after every widget on the screen has been added.
  screen_parts::name_by_text(start_frame);
}

}  // namespace ks
