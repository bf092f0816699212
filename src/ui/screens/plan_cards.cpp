// The two cards of the start screen's identity panel: the practice-plan card and the
// testing-progress card (also used by My Data).
#include <QPointer>
#include <QTimer>

#include "flow/texts/home_texts.hpp"
#include "flow/texts/practice_plan.hpp"
#include "ui/guarded.hpp"
#include "ui/style.hpp"
#include "ui/typing_app.hpp"

namespace ks {
namespace {

// The progress lines stay whole wherever the column is wide enough and wrap where not.
constexpr int kProgressWrap = 1000;

// Where a progress line must wrap, it breaks only after a colon or before an opening
// bracket, never inside "0.0 / 10 minutes" or "(10.0 more minutes needed)": every other
// space is a no-break space.
QString bound_phrases(const QString& text) {
  // Example: "Time: 0.0 / 10 minutes (10.0 more minutes needed)" keeps breakable spaces only after
  // "Time:" and before "(". Every other space becomes U+00A0, the Unicode no-break space.
  QString out = text;
  for (qsizetype i = 0; i < out.size(); ++i) {
    if (out[i] != ' ') continue;
    // The bounds checks keep the first and last characters from reading outside the string.
    const bool after_colon = i > 0 && out[i - 1] == ':';
    const bool before_bracket = i + 1 < out.size() && out[i + 1] == '(';
    if (!after_colon && !before_bracket) out[i] = QChar(0x00A0);
  }
  return out;
}

// Draws one left-aligned line on the card background. The wrap width defaults to 340 unless the
// caller passes another.
QLabel* card_line(const QString& text, int size, FontStyle style, const QString& fg,
                  int wrap = 340) {
  return make_label({.text = text,
                     .size = size,
                     .style = style,
                     .fg = fg,
                     .bg = kCardBg,
                     .wrap = wrap,
                     .justify = Qt::AlignLeft});
}

}  // namespace

QFrame* TypingApp::add_gapp_plan_card(QBoxLayout* parent) {
  // The plan is read as a JSON object. at() fails if "focus" or "up_next" is missing, and both are
  // read as strings.
  const Json& plan = controller_->build_today_route();
  QFrame* card = make_panel({.bg = kCardBg, .pad_x = 14, .pad_y = 12});
  card->setObjectName("gapp_plan_card");
  QVBoxLayout* layout = panel_layout(card);
  add_spaced(layout, card_line("Your KeyStave Plan", 12, FontStyle::bold, kSkyBlue, 0), {0, 6},
             Qt::AlignLeft);
  const std::string focus = plan.at("focus");
  add_spaced(layout,
             card_line(QString::fromStdString("Current Focus: " + focus), 10, FontStyle::bold,
                       kPrimaryText),
             {0, 8}, Qt::AlignLeft);
  add_spaced(layout,
             card_line(QString::fromStdString(format_plan_preview(plan)), 9, FontStyle::normal,
                       kSecondaryText),
             {0, 8}, Qt::AlignLeft);
  const std::string up_next = plan.at("up_next");
  add_spaced(
      layout,
      card_line(QString::fromStdString("Up Next: " + up_next), 9, FontStyle::italic, kMutedText),
      {0, 10}, Qt::AlignLeft);
  // The pressed colours equal the normal ones, so the button keeps its look while held.
  auto* view = make_button({.text = "View Plan",
                            .size = 10,
                            .bg = kSkyBlue,
                            .fg = kTextOnAccent,
                            .width_chars = 14,
                            .pressed_bg = kSkyBlue,
                            .pressed_fg = kTextOnAccent});
  connect(view, &QPushButton::clicked, this, guarded(view, [this] { show_gapp_plan_screen(); }));
  layout->addWidget(view, 0, Qt::AlignLeft);
  // The tooltip is put on both the card and the button.
  tooltips.add_tooltip(
      card,
      "Shows KeyStave's current practice route. This plan will become more adaptive over "
      "time.");
  tooltips.add_tooltip(view, "Open the current KeyStave practice route.");
  // Spacing is added around the card directly, rather than through add_spaced as the other card
  // does. The card is returned to the caller.
  parent->addSpacing(px(8));
  parent->addWidget(card);
  parent->addSpacing(px(14));
  return card;
}

QLabel* TypingApp::add_testing_progress_card(QBoxLayout* parent, Qt::Alignment alignment) {
  QFrame* card = make_panel({.bg = kCardBg, .pad_x = 14, .pad_y = 10});
  card->setObjectName("testing_progress_card");
  // The controller's text goes through bound_phrases before display and uses a monospaced font.
  // The label, not the card, is returned.
  auto* label = make_label(
      {.text = bound_phrases(QString::fromStdString(controller_->format_testing_progress_text())),
       .size = 10,
       .fg = kSecondaryText,
       .bg = kCardBg,
       .wrap = kProgressWrap,
       .justify = Qt::AlignLeft,
       .mono = true});
  panel_layout(card)->addWidget(label, 0, Qt::AlignLeft);
  tooltips.add_tooltip(
      card, "Shows testing time, gift card eligibility, and whether test data has been uploaded.");
  add_spaced(parent, card, {16, 14}, alignment);
  return label;
}

QLabel* TypingApp::add_history_reading_line(QBoxLayout* parent, const std::string& text,
                                            std::function<void()> when_read,
                                            Qt::Alignment alignment) {
  // The accessible name copies the visible text here and again on each poll, so a screen reader
  // hears the current progress.
  auto* label = make_label({.text = QString::fromStdString(text),
                            .size = 11,
                            .fg = kSecondaryText,
                            .wrap = kProgressWrap,
                            .justify = Qt::AlignLeft});
  label->setObjectName("history_reading_line");
  label->setAccessibleName(label->text());
  add_spaced(parent, label, {16, 14}, alignment);
  // Polled on the window's thread: the reading thread only counts its bytes.
  auto* poll = new QTimer(label);
  poll->setInterval(HISTORY_READ_POLL_MS);
  connect(poll, &QTimer::timeout, label,
          guarded(label, [this, label, poll, when_read = std::move(when_read)] {
            // While the controller still returns text, the read is running and only the label
            // changes. An empty result means the read is over.
            if (const auto now = controller_->history_reading_text()) {
              label->setText(QString::fromStdString(*now));
              label->setAccessibleName(label->text());
              return;
            }
            // Stopping first prevents a second tick from queueing another rebuild before the
            // single-shot call runs.
            poll->stop();
            // Rebuilding the screen deletes this label: done once this slot has returned.
            QTimer::singleShot(0, this, guarded(this, [alive = QPointer<QLabel>(label), when_read] {
                                 if (alive) when_read();
                               }));
          }));
  poll->start();
  return label;
}

// Returns true only when a history read is running and the progress line was added in its place.
// Callers then skip their history-based content, and rebuild redraws the screen once the read
// ends.
bool TypingApp::add_history_reading_line_while_reading(QBoxLayout* parent,
                                                       std::function<void()> rebuild,
                                                       Qt::Alignment alignment) {
  const std::optional<std::string> reading = controller_->history_reading_text();
  // When no read is running, nothing is added and the caller shows its full content.
  if (!reading) return false;
  add_history_reading_line(parent, *reading, std::move(rebuild), alignment);
  return true;
}

}  // namespace ks
