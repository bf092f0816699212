// The home screen: the main actions on the left, who is practising and how far on the right.
#include <QTimer>
#include <optional>
#include <string>

#include "flow/texts/home_texts.hpp"
#include "ui/guarded.hpp"
#include "ui/style.hpp"
#include "ui/typing_app.hpp"

namespace ks {
namespace {

constexpr const char* kActionBg = kRaisedBg;
constexpr const char* kIdentityBg = kPanelBg;

// A column panel that stretches to its cell, 10 px above and below and `inner` px on
// the side that faces the other column.
QFrame* column_panel(QBoxLayout* row, const QString& bg, int left, int right, int pad_y) {
  auto* cell = new QWidget;
  // The two columns share the row equally, whatever their contents would ask for.
  cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* cell_layout = new QVBoxLayout(cell);
  cell_layout->setContentsMargins(px(left), px(10), px(right), px(10));
  QFrame* panel = make_panel({.bg = bg, .border_width = 2, .pad_x = 34, .pad_y = pad_y});
  cell_layout->addWidget(panel);
  row->addWidget(cell, 1);
  return panel;
}

ButtonLook action_look(const QString& text, const QString& bg) {
  return {.text = text, .size = 12, .bg = bg, .width_chars = 24};
}

}  // namespace

void TypingApp::show_start_screen() {
  QVBoxLayout* screen = switch_to_start_frame();
  // In a short window (the compact 1000 x 600) the gaps around the panels shrink so both
  // panels show whole without scrolling. The window decides, not the frame: the first
  // screen of a run is built before the frame is laid out.
  const bool short_window = height() < 700;
  const int pad_y = short_window ? 18 : 34;
  QWidget* columns = make_row(kScreenBg);
  columns->layout()->setContentsMargins(px(70), short_window ? px(14) : px(60), px(70),
                                        short_window ? px(8) : px(20));
  screen->addWidget(columns, 1);
  auto* row = static_cast<QBoxLayout*>(columns->layout());

  QFrame* actions_panel = column_panel(row, kActionBg, 0, 24, pad_y);
  QVBoxLayout* actions = panel_layout(actions_panel);
  add_spaced(
      actions,
      make_label({.text = "Main Actions", .size = 24, .style = FontStyle::bold, .bg = kActionBg}),
      {0, 18}, Qt::AlignLeft);
  auto add_action = [&](QPushButton* button, Spacing spacing, Command command,
                        const char* tooltip = nullptr) {
    connect(button, &QPushButton::clicked, this, guarded(button, [command] { command(); }));
    if (tooltip) tooltips.add_tooltip(button, tooltip);
    add_spaced(actions, button, spacing, Qt::AlignLeft);
  };
  add_action(
      make_button({.text = "Begin Lessons", .size = 14, .bg = kSuccessGreen, .width_chars = 24}),
      {0, 12}, [this] { show_lesson_screen(); });

  QWidget* wizard_row = make_row(kActionBg);
  auto* wizard_layout = static_cast<QBoxLayout*>(wizard_row->layout());
  auto* wizard = make_button(action_look("Setup Wizard", kCyan));
  connect(wizard, &QPushButton::clicked, this, guarded(wizard, [this] { show_intro_wizard(); }));
  wizard_layout->addWidget(wizard);
  QLabel* start_here = nullptr;
  if (!state().start_here_prompt_seen) {
    start_here = make_label({.text = "\u2190 Start here!",
                             .size = 12,
                             .style = FontStyle::bold,
                             .fg = START_HERE_COLOURS[0],
                             .bg = kActionBg});
    start_here->setObjectName("start_here_label");
    wizard_layout->addSpacing(px(12));
    wizard_layout->addWidget(start_here);
  }
  add_spaced(actions, wizard_row, {8, 8}, Qt::AlignLeft);

  // While a long history is read in the background the screen does not wait for it: it
  // shows how far the reading has come and is built again once it is done.
  const std::optional<std::string> reading = controller_->history_reading_text();
  if (!reading && has_today_learning_summary()) {
    add_action(
        make_button(action_look("What KeyStave Learned Today", kCyan)), {8, 8},
        [this] { show_today_learning_summary_screen(); },
        "See a plain-language summary of what KeyStave noticed in today's lessons.");
  }
  auto quiet_look = [](const QString& text) {
    ButtonLook look = action_look(text, kActionBg);
    look.border = kOutline;
    return look;
  };
  add_action(make_button(quiet_look("Choose User Profile")), {8, 8},
             [this] { show_user_profile_screen(); });
  add_action(make_button(quiet_look("Options")), {8, 8}, [this] { show_options_screen(); });
  add_action(
      make_button(quiet_look("My Data")), {8, 8}, [this] { show_my_data_screen(); },
      "See what data KeyStave has saved for the current user profile.");
  add_action(
      make_button(quiet_look("Progress")), {8, 8}, [this] { show_progress_screen(); },
      "See your speed over time, your slowest keys and patterns, and the mistakes that come "
      "back.");
  ButtonLook feedback = action_look("Save Feedback / Report Bug", kPurple);
  feedback.pressed_bg = kPurplePressed;
  feedback.pressed_fg = kWhite;
  add_action(
      make_button(feedback), {8, 8},
      [this] { show_general_feedback_screen([this] { show_start_screen(); }, "Back"); },
      "Save general feedback or report a bug. Saved feedback is included when test data "
      "is submitted.");
  if (state().developer_mode) {
    add_action(
        make_button(action_look("Developer Tools", kPurple)), {8, 8},
        [this] { show_developer_tools_screen(); },
        "Open developer-only tools for reviewing feedback and testing data.");
  }
  actions->addStretch(1);

  QFrame* identity_panel = column_panel(row, kIdentityBg, 24, 0, pad_y);
  QVBoxLayout* identity = panel_layout(identity_panel);
  add_spaced(
      identity,
      make_label({.text = "KeyStave", .size = 36, .style = FontStyle::bold, .bg = kIdentityBg}),
      {0, 12}, Qt::AlignLeft);
  add_spaced(identity,
             make_label({.text = "Typing trainer that adapts to YOU.",
                         .size = 15,
                         .fg = kMutedText,
                         .bg = kIdentityBg,
                         .wrap = 360,
                         .justify = Qt::AlignLeft}),
             {0, short_window ? 10 : 28}, Qt::AlignLeft);
  add_current_user_badge(identity, kIdentityBg, Qt::AlignLeft);
  if (reading)
    add_history_reading_line(identity, *reading, [this] { show_start_screen(); });
  else
    add_testing_progress_card(identity);
  add_gapp_plan_card(identity);
  auto* note = make_label({.text = "",
                           .size = 11,
                           .fg = kLightGrey,
                           .bg = kIdentityBg,
                           .wrap = 360,
                           .justify = Qt::AlignLeft});
  note->setAccessibleName("Note");
  add_spaced(identity, note, {short_window ? 8 : 34, 0}, Qt::AlignLeft);
  identity->addStretch(1);
  // Larger text may not fit two panels side by side: then they stand one above the other
  // and the page scrolls.
  const QMargins margins = columns->layout()->contentsMargins();
  const int side_by_side = actions_panel->minimumSizeHint().width() +
                           identity_panel->minimumSizeHint().width() + px(24) * 2 + margins.left() +
                           margins.right();
  if (display_look().scale > 1.0 && side_by_side > start_frame->width()) {
    row->setDirection(QBoxLayout::TopToBottom);
    for (QFrame* panel : {actions_panel, identity_panel})
      panel->parentWidget()->layout()->setContentsMargins(0, px(10), 0, px(10));
  }

  if (start_here) {
    animate_start_here_label(start_here);
    controller_->mark_start_here_prompt_seen();
  }
  // Tied to this start screen's widgets: a screen that clears it cancels the hint.
  QTimer::singleShot(250, columns,
                     guarded(columns, [this] { show_today_summary_hint_if_needed(); }));
}

void TypingApp::animate_start_here_label(QPointer<QLabel> label, long long step) {
  if (!label) return;
  set_label_colours(label, start_here_colour(step), kActionBg);
  QTimer::singleShot(START_HERE_BLINK_MS, this,
                     [this, label, step] { animate_start_here_label(label, step + 1); });
}

}  // namespace ks
