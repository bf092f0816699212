/*
 * Builds the modal Lesson Result dialog from a ResultCardText: title, subtitle, a bordered panel
 * of monospaced measurement lines, a box with the takeaway, an optional coaching note and the
 * buttons, stacked in one QVBoxLayout. The dialog never closes itself: Escape and the window's
 * close button only call on_close_request.
 */
#include "ui/result_card.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/style.hpp"

namespace ks {
namespace {

// One wrap width for the noticed text and the coaching note, so both break alike.
constexpr int kWrap = 480;

QFrame* bordered_panel(const QString& bg, int border, const QString& name) {
  auto* panel = new QFrame;
  panel->setObjectName(name);
  // The selector names the object, so border and background apply to this frame alone and not to
  // the QLabels inside, which are QFrames too.
  panel->setStyleSheet(QString("QFrame#%1 { background-color: %2; border: %3px solid %4; }")
                           .arg(name, bg)
                           .arg(border)
                           .arg(outline_on(kBorder, bg)));
  return panel;
}

}  // namespace

ResultCard::ResultCard(const ResultCardText& text, QWidget* main_window) : QDialog(main_window) {
  setWindowTitle("Lesson Result");
  setWindowModality(Qt::ApplicationModal);
  // A screen reader says the takeaway as the card opens, with its title.
  setAccessibleDescription(QString::fromStdString(text.takeaway));
  set_background(this, kScreenBg);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(px(20), px(20), px(20), px(20));
  layout->setSpacing(0);

  title_label = make_label({.text = "Lesson Result", .size = 24, .style = FontStyle::bold});
  add_spaced(layout, title_label, {0, 4});
  subtitle_label =
      make_label({.text = "A quick look at what KeyStave noticed.", .size = 11, .fg = kMutedText});
  add_spaced(layout, subtitle_label, {0, 16});
  build_stats_panel(text);
  add_spaced(layout, stats_panel, {0, 16}, {});
  build_noticed_box(text, layout);
  // Without a coaching note no label is made and insight_label stays nullptr.
  if (!text.insight.empty()) {
    insight_label = make_label({.text = QString::fromStdString("Coaching note:\n" + text.insight),
                                .size = 10,
                                .fg = kSkyBlue,
                                .wrap = kWrap});
    add_spaced(layout, insight_label, {0, 14});
  }
  build_buttons(layout);
  layout->addStretch(1);
}

void ResultCard::build_stats_panel(const ResultCardText& text) {
  stats_panel = bordered_panel(kRaisedBg, 2, "result_card_stats");
  auto* lines = new QVBoxLayout(stats_panel);
  lines->setContentsMargins(px(22), px(18), px(22), px(18));
  lines->setSpacing(px(4));
  for (const std::string& line : text.lines) {
    auto* label = new QLabel(QString::fromStdString(line));
    // Plain text, so a line's characters are never read as rich-text markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(mono_font(12));
    set_label_colours(label, kSecondaryText, kRaisedBg);
    lines->addWidget(label, 0, Qt::AlignLeft);
    stat_labels.push_back(label);
  }
}

void ResultCard::build_noticed_box(const ResultCardText& text, QBoxLayout* layout) {
  auto* box = bordered_panel(kCardBg, 1, "result_card_noticed");
  auto* inner = new QVBoxLayout(box);
  inner->setContentsMargins(px(16), px(14), px(16), px(14));
  noticed_label = make_label({.text = QString::fromStdString("KeyStave noticed:\n" + text.takeaway),
                              .size = 12,
                              .fg = kSecondaryText,
                              .bg = kCardBg,
                              .wrap = kWrap,
                              .justify = Qt::AlignLeft});
  inner->addWidget(noticed_label, 0, Qt::AlignLeft);
  add_spaced(layout, box, {0, 14}, {});
}

void ResultCard::build_buttons(QBoxLayout* layout) {
  continue_button = make_button(
      {.text = "Continue", .size = 12, .bg = kSuccessGreen, .fg = kWhite, .width_chars = 18});
  // Continue sits alone above the row holding the two smaller buttons.
  add_spaced(layout, continue_button, {0, 10});
  settings_button = make_button(
      {.text = "Card Settings", .size = 10, .bg = kPaleBlue, .fg = kDeepTeal, .width_chars = 22});
  turn_off_button = make_button({.text = "Turn result cards off",
                                 .size = 10,
                                 .bg = kDanger,
                                 .fg = kWhite,
                                 .width_chars = 22});
  auto* row = new QHBoxLayout;
  row->setSpacing(px(10));
  row->addStretch(1);
  // Return always means Continue, whichever button has the focus.
  for (QPushButton* button : {continue_button, settings_button, turn_off_button}) {
    // With autoDefault off, focus does not make a button take Return; setDefault then makes
    // Continue the only default.
    button->setAutoDefault(false);
  }
  continue_button->setDefault(true);
  row->addWidget(settings_button);
  row->addWidget(turn_off_button);
  row->addStretch(1);
  layout->addLayout(row);
}

void ResultCard::reject() {
  // Escape lands here; the base reject is not called, so the card stays open unless the callback
  // closes it, and with no callback nothing happens.
  if (on_close_request) on_close_request();
}

void ResultCard::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window open; closing is left to on_close_request.
  event->ignore();
  if (on_close_request) on_close_request();
}

}  // namespace ks
