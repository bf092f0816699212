// The pieces every start-frame screen shares: the switch to a fresh start frame, the
// current-user badge, the bottom utility bar and the stand-alone Save Feedback button.
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "flow/controller/intro_wizard.hpp"
#include "ui/focus_in_view.hpp"
#include "ui/guarded.hpp"
#include "ui/style.hpp"
#include "ui/typing_app.hpp"

namespace ks {
namespace {

QPushButton* save_feedback_button(int width_chars) {
  return make_button({.text = "Save Feedback",
                      .size = 10,
                      .bg = kPurple,
                      .fg = kWhite,
                      .width_chars = width_chars,
                      .pressed_bg = kPurplePressed,
                      .pressed_fg = kWhite});
}

}  // namespace

QVBoxLayout* TypingApp::switch_to_start_frame(FrameScroll scrolling) {
  tooltips.hide_tooltip();
  frames_->setCurrentWidget(start_frame);
  QScrollArea* const page = scrolling == FrameScroll::page ? start_page_.data() : nullptr;
  const QObjectList children = start_frame->children();  // a copy: deleting edits the list
  for (QObject* child : children)
    if (child != page) delete child;

  auto* outer = new QVBoxLayout(start_frame);
  outer->setContentsMargins(0, 0, 0, 0);
  // Once the screen is built and its widgets shown: a layout shows the widgets added to it
  // through queued calls posted while the screen is built, after this first hop. Tied to
  // the layout, so a screen cleared before then is skipped.
  QTimer::singleShot(0, outer, guarded(outer, [this, outer] {
                       QTimer::singleShot(0, outer, guarded(outer, [this] {
                                            if (frames_->currentWidget() == start_frame)
                                              focus_first_control(start_frame);
                                          }));
                     }));
  if (scrolling == FrameScroll::none) {
    outer->setSpacing(0);
    return outer;
  }
  if (!start_page_) {
    start_page_ = new QScrollArea;
    start_page_->setFrameShape(QFrame::NoFrame);
    start_page_->setWidgetResizable(true);
    start_page_->setFocusPolicy(Qt::NoFocus);
    keep_focus_in_view(start_page_);
  } else {
    show_focused_once_built(start_page_);
  }
  // Again on every screen: the look may have changed since the last one.
  set_background(start_page_->viewport(), kScreenBg);
  style_scroll_bar(start_page_->verticalScrollBar());
  auto* content = new QWidget;
  content->setObjectName("start_frame_content");
  set_background(content, kScreenBg);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  start_page_->setWidget(content);  // the last screen's content goes with it
  start_page_->verticalScrollBar()->setValue(0);
  outer->addWidget(start_page_);
  return layout;
}

QLabel* TypingApp::add_current_user_badge(QBoxLayout* parent, const QString& bg,
                                          Qt::Alignment alignment) {
  auto* badge = make_label({.text = QString::fromStdString("Current User: " + state().current_user),
                            .size = 10,
                            .style = FontStyle::italic,
                            .fg = kSkyBlue,
                            .bg = bg});
  add_spaced(parent, badge, {6, 0}, alignment);
  current_user_badges.append(badge);
  tooltips.add_tooltip(badge, "Shows which user profile is currently active.");
  return badge;
}

QWidget* TypingApp::add_bottom_utility_bar(QBoxLayout* parent, Command back_command,
                                           const QString& back_text, bool show_feedback,
                                           Command feedback_return_command,
                                           const QString& feedback_return_text,
                                           Command current_screen_command) {
  // The bar stands at the window's foot, outside the page that scrolls, so Back and
  // Save Feedback are in reach without scrolling however tall the screen is.
  if (QWidget* page = parent->parentWidget();
      page && page->objectName() == "start_frame_content" && start_frame->layout())
    parent = static_cast<QBoxLayout*>(start_frame->layout());
  QWidget* bar = make_row(kScreenBg);
  auto* row = static_cast<QBoxLayout*>(bar->layout());
  row->setContentsMargins(px(40), 0, px(40), 0);
  if (back_command) {
    auto* back = make_button({.text = back_text, .size = 10, .bg = kCyan, .width_chars = 14});
    connect(back, &QPushButton::clicked, this, guarded(back, [back_command] { back_command(); }));
    tooltips.add_tooltip(back, "Return to the previous screen.");
    row->addWidget(back);
  }
  row->addStretch(1);
  if (show_feedback) {
    auto* feedback = save_feedback_button(18);
    const Command return_to = choose_feedback_return(
        feedback_return_command, current_screen_command, [this] { show_start_screen(); });
    connect(feedback, &QPushButton::clicked, this,
            guarded(feedback, [this, return_to, feedback_return_text] {
              show_general_feedback_screen(return_to, feedback_return_text);
            }));
    tooltips.add_tooltip(feedback,
                         "Save general feedback or report a bug locally for later upload.");
    row->addWidget(feedback);
  }
  parent->addWidget(bar);
  parent->addSpacing(px(24));
  return bar;
}

QPushButton* TypingApp::add_feedback_button(QBoxLayout* parent, Command feedback_return_command,
                                            const QString& feedback_return_text,
                                            Command current_screen_command) {
  auto* button = save_feedback_button(16);
  const Command return_to = choose_feedback_return(feedback_return_command, current_screen_command,
                                                   [this] { show_start_screen(); });
  connect(button, &QPushButton::clicked, this,
          guarded(button, [this, return_to, feedback_return_text] {
            show_general_feedback_screen(return_to, feedback_return_text);
          }));
  tooltips.add_tooltip(button, "Send general feedback or report a bug locally for later upload.");
  add_spaced(parent, button, {6, 0});
  return button;
}

}  // namespace ks
