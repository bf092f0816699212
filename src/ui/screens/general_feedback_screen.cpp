// "Feedback": a free-text note saved locally as a bug report or general feedback.
#include <QHBoxLayout>

#include "ui/guarded.hpp"
#include "ui/screens/screen_parts.hpp"
#include "ui/style.hpp"
#include "ui/typing_app.hpp"

namespace ks {

// An empty command falls back to the start screen, so the bottom bar always has somewhere to go.
// back_text is the label on that bar.
void TypingApp::show_general_feedback_screen(Command return_command, const QString& back_text) {
  if (!return_command) return_command = [this] { show_start_screen(); };
  QVBoxLayout* screen = switch_to_start_frame();
  add_spaced(screen, make_label({.text = "Feedback", .size = 28, .style = FontStyle::bold}),
             {70, 16});
  add_current_user_badge(screen);
  add_spaced(screen,
             make_label({.text = "Tell us what happened, what felt confusing, or what you think "
                                 "KeyStave should improve.",
                         .size = 13,
                         .fg = kMutedText,
                         .wrap = 560}),
             {20, 18});
  // This label shows the outcome of each save. Its current text is also sent back with the note as
  // the first field of the next submission.
  QLabel* status = make_label({.size = 11, .style = FontStyle::italic, .fg = kSkyBlue});
  status->setAccessibleName("Status");
  add_spaced(screen, status, {0, 12});
  QPlainTextEdit* note = screen_parts::make_text_box({.rows = 7,
                                                      .columns = 56,
                                                      .mono = false,
                                                      .size = 11,
                                                      .fg = kWhite,
                                                      .bg = kRaisedBg,
                                                      .read_only = false},
                                                     "", "Feedback note");
  add_spaced(screen, note, {0, 16});
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  // The type string decides how the controller files the note. The shown status is whatever the
  // controller returns. The text box is cleared only when the returned note is present and empty,
  // so an unset note leaves the typed text in place.
  const auto save = [this, note, status](const std::string& type) {
    const FeedbackForm form = app().submit_general_feedback(
        type, {status->text().toStdString(), note->toPlainText().toStdString()});
    set_shown_text(status, QString::fromStdString(form.status), "Status");
    if (form.note && form.note->empty()) note->clear();
  };
  // Captures row and save by reference. That holds because the helper is called only while this
  // function builds the screen. Each button keeps its own copy of save and type.
  const auto button = [&](const QString& text, const QString& bg, const QString& tip,
                          std::string type) {
    auto* b = make_button({.text = text, .size = 11, .bg = bg, .width_chars = 18});
    connect(b, &QPushButton::clicked, this, guarded(b, [save, type] { save(type); }));
    tooltips.add_tooltip(b, tip);
    // Spacing of 6 on each side gives 12 between the two buttons and keeps them centred between
    // the stretches.
    row->addSpacing(px(6));
    row->addWidget(b);
    row->addSpacing(px(6));
  };
  button("Save Bug Report", kDanger,
         "Save a bug report locally for later review or submission to the Developers.",
         "bug_report");
  button("Save Feedback", kCyan, "Save general testing feedback locally, on your computer.",
         "general_feedback");
  row->addStretch(1);
  screen->addLayout(row);
  screen->addSpacing(px(14));
  add_spaced(screen,
             make_label({.text = "Saved feedback stays on this computer until you submit test "
                                 "data from My Data.",
                         .size = 10,
                         .style = FontStyle::italic,
                         .fg = kMutedText,
                         .wrap = 520}),
             {0, 18});
  screen->addStretch(1);
  // The bar goes into the page layout itself, with false as its flag.
  add_bottom_utility_bar(screen, return_command, back_text, false);
  screen_parts::name_by_text(start_frame);
  // Focus is set last, once the note is in the layout, so the user can start typing straight away.
  note->setFocus();
}

}  // namespace ks
