// The first-run hint under the guide panel's buttons that points at the feedback button.
#include "ui/guarded.hpp"
#include "ui/style.hpp"
#include "ui/typing_app.hpp"

namespace ks {
namespace {

constexpr const char* kHintBg = kNoticeBg;

// Returns the holder, not the panel. The panel is the holder's direct child, so the findChild call
// in show_feedback_hint_if_needed reaches it before the labels inside it, which are QFrames as
// well.
QFrame* build_hint(QWidget* parent_column) {
  auto* holder = new QFrame(parent_column);  // carries the 8 px above the hint
  holder->setObjectName("feedback_hint_frame");
  auto* holder_layout = new QVBoxLayout(holder);
  holder_layout->setContentsMargins(0, px(8), 0, 0);
  QFrame* hint = make_panel({.bg = kHintBg, .border = kNoticeAccent, .pad_x = 8, .pad_y = 8});
  holder_layout->addWidget(hint);
  QVBoxLayout* layout = panel_layout(hint);
  layout->addWidget(make_label({.text = "\u2191 Feedback / Lesson Issues",
                                .size = 10,
                                .style = FontStyle::bold,
                                .fg = kNoticeText,
                                .bg = kHintBg,
                                .justify = Qt::AlignLeft}),
                    0, Qt::AlignLeft);
  add_spaced(layout,
             make_label({.text = "Use this button anytime during testing if something feels off, "
                                 "confusing, tiring, or uncomfortable.\n\nYour feedback is saved "
                                 "for your beta test submission and can help KeyStave adjust the "
                                 "next lesson.",
                         .size = 9,
                         .fg = kSlate,
                         .bg = kHintBg,
                         .wrap = 205,
                         .justify = Qt::AlignLeft}),
             {4, 6}, Qt::AlignLeft);
  return holder;
}

}  // namespace

// Nothing is built once the state marks the hint as seen. With record_shown false, the hint
// appears but the controller is not told. With true, the controller also records the showing
// together with the feedback button's current text.
void TypingApp::show_feedback_hint_if_needed(bool record_shown) {
  if (state().feedback_hint_seen) return;
  QFrame* column = lesson_frame->coach_panel->coach_button_frame;
  feedback_hint_frame = build_hint(column);
  auto* hint_layout = panel_layout(feedback_hint_frame->findChild<QFrame*>());
  auto* got_it = make_button({.text = "Got it!", .size = 9, .bg = kNoticeAccent, .fg = kSlate});
  got_it->setObjectName("feedback_hint_got_it_button");
  lesson_frame->return_keyboard_after(got_it);
  connect(got_it, &QPushButton::clicked, this,
          guarded(got_it, [this] { dismiss_feedback_hint("got_it_button"); }));
  hint_layout->addWidget(got_it, 0, Qt::AlignRight);
  // The hint is added last in the button column, so it sits under the three panel buttons.
  column->layout()->addWidget(feedback_hint_frame);
  if (!record_shown) return;
  controller_->record_feedback_hint_shown(
      lesson_frame->coach_panel->coach_feedback_button->text().toStdString());
}

void TypingApp::dismiss_feedback_hint(const std::string& source) {
  // When the controller declines the dismissal (returns false), the hint stays on screen.
  if (!controller_->dismiss_feedback_hint(source)) return;
  // The hint may hold the clicked "Got it!" button: it goes once that click is done.
  if (feedback_hint_frame) {
    feedback_hint_frame->hide();
    // The hint is hidden at once but deleted later by the event loop. Clearing the field means a
    // second dismissal, or a later rebuild, never touches the old frame.
    feedback_hint_frame->deleteLater();
    feedback_hint_frame = nullptr;
  }
}

}  // namespace ks
