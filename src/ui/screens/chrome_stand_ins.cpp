// Stand-ins for the shared chrome and the start screen, replaced by their real
// versions when those land; same signatures, plainest behaviour.
#include <QScrollArea>

#include "ui/style.hpp"
#include "ui/typing_app.hpp"

namespace ks {

// Every screen begins here. It hides any tooltip left over from the old screen, shows start_frame
// in the stack, and gives it a fresh scrolling page. The page's column layout is returned for the
// caller to fill.
QVBoxLayout* TypingApp::switch_to_start_frame() {
  tooltips.hide_tooltip();
  frames_->setCurrentWidget(start_frame);
  const QObjectList children = start_frame->children();  // a copy: deleting edits the list
  // The old top-level layout is deleted along with the widgets, because a widget accepts only one
  // layout and a new one is installed next.
  for (QObject* child : children) delete child;
  auto* outer = new QVBoxLayout(start_frame);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  // With widget-resizable set, the content fills the viewport's height, so a screen's addStretch
  // pushes its bottom bar down when the page is short.
  scroll->setWidgetResizable(true);
  // NoFocus keeps Tab moving between the page's controls instead of stopping on the scroll area.
  scroll->setFocusPolicy(Qt::NoFocus);
  set_background(scroll->viewport(), "#1e1e1e");
  auto* content = new QWidget;
  set_background(content, "#1e1e1e");
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  scroll->setWidget(content);
  outer->addWidget(scroll);
  return layout;
}

void TypingApp::show_start_screen() {
  QVBoxLayout* screen = switch_to_start_frame();
  add_spaced(screen, make_label({.text = "KeyStave", .size = 28, .style = FontStyle::bold}),
             {40, 10});
  screen->addStretch(1);
}

QLabel* TypingApp::add_current_user_badge(QBoxLayout* parent, const QString& bg,
                                          Qt::Alignment alignment) {
  auto* badge = make_label({.text = QString::fromStdString("Current User: " + state().current_user),
                            .size = 10,
                            .style = FontStyle::italic,
                            .fg = "#87CEEB",
                            .bg = bg});
  add_spaced(parent, badge, {6, 0}, alignment);
  current_user_badges.append(badge);
  tooltips.add_tooltip(badge, "Shows which user profile is currently active.");
  return badge;
}

// Adds a full-width row with an optional Back button on the left, then 24 pixels of space below
// it. An empty back_command leaves out Back, and show_feedback adds Save Feedback on the right.
QWidget* TypingApp::add_bottom_utility_bar(QBoxLayout* parent, Command back_command,
                                           const QString& back_text, bool show_feedback,
                                           Command feedback_return_command,
                                           const QString& feedback_return_text,
                                           Command current_screen_command) {
  auto* bar = new QWidget;
  set_background(bar, "#1e1e1e");
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(40, 0, 40, 0);
  if (back_command) {
    auto* back = make_button({.text = back_text, .size = 10, .bg = "#00ACC1", .width_chars = 14});
    connect(back, &QPushButton::clicked, this, [back_command] { back_command(); });
    row->addWidget(back);
  }
  row->addStretch(1);
  if (show_feedback) {
    auto* feedback = make_button({.text = "Save Feedback", .bg = "#6A4C93", .width_chars = 18});
    // Save Feedback returns to the first command that is set: the explicit return command, then
    // the current screen, then the start screen. For example, the delete screen passes
    // show_start_screen as its return command, so its feedback returns to the start screen.
    Command return_to = feedback_return_command  ? feedback_return_command
                        : current_screen_command ? current_screen_command
                                                 : Command([this] { show_start_screen(); });
    // return_to is captured by value, so the destination is fixed when the bar is built.
    connect(feedback, &QPushButton::clicked, this, [this, return_to, feedback_return_text] {
      show_general_feedback_screen(return_to, feedback_return_text);
    });
    row->addWidget(feedback);
  }
  parent->addWidget(bar);
  parent->addSpacing(24);
  return bar;
}

QPushButton* TypingApp::add_feedback_button(QBoxLayout* parent, Command feedback_return_command,
                                            const QString& feedback_return_text,
                                            Command current_screen_command) {
  auto* button = make_button({.text = "Save Feedback", .bg = "#6A4C93", .width_chars = 16});
  // Uses the same fallback order as the bottom bar: explicit return, then current screen, then
  // start screen.
  Command return_to = feedback_return_command  ? feedback_return_command
                      : current_screen_command ? current_screen_command
                                               : Command([this] { show_start_screen(); });
  connect(button, &QPushButton::clicked, this, [this, return_to, feedback_return_text] {
    show_general_feedback_screen(return_to, feedback_return_text);
  });
  add_spaced(parent, button, {6, 0});
  return button;
}

// A minimal screen with a title, badge and message, whose Back always leads to the start screen.
void TypingApp::show_placeholder_screen(const QString& title, const QString& message) {
  QVBoxLayout* screen = switch_to_start_frame();
  add_spaced(screen, make_label({.text = title, .size = 28, .style = FontStyle::bold}), {80, 20});
  add_current_user_badge(screen);
  add_spaced(screen, make_label({.text = message, .size = 13, .fg = "#aaaaaa", .wrap = 500}),
             {0, 30});
  auto* back = make_button({.text = "Back", .size = 12, .bg = "#4CAF50", .width_chars = 16});
  connect(back, &QPushButton::clicked, this, [this] { show_start_screen(); });
  add_spaced(screen, back, {10, 10});
  screen->addStretch(1);
}

}  // namespace ks
