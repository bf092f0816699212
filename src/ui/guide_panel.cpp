/*
 * Builds the guide panel as a framed, fixed-width column whose lines and buttons sit inside a
 * scroll area, and keeps their spacing fitted to the panel's height. The constructor collects
 * every fixed spacer of the lines layout, with its full height, into gaps_. fit_spacing measures
 * the contents at full spacing; if they overflow, set_tight shrinks those gaps and the margins,
 * shortens the title and puts Sound and Cards side by side. While stacked, grow_to_content instead
 * raises the panel's minimum height to fit its contents. The scroll bar's range changes and
 * resizeEvent drive both paths.
 */
#include "ui/guide_panel.hpp"

#include <QGridLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/style.hpp"
#include "ui/tooltips.hpp"

namespace ks {
namespace {

constexpr const char* kHeadingFg = kGreyTeal;
constexpr const char* kValueFg = kSlate;

QLabel* heading(const QString& text) {
  return make_label({.text = text,
                     .size = 10,
                     .style = FontStyle::bold,
                     .fg = kHeadingFg,
                     .bg = kGuideBg,
                     .justify = Qt::AlignLeft});
}

QLabel* value(const QString& text, int wrap, int size = 11, FontStyle style = FontStyle::normal,
              const QString& fg = kValueFg) {
  return make_label({.text = text,
                     .size = size,
                     .style = style,
                     .fg = fg,
                     .bg = kGuideBg,
                     .wrap = wrap,
                     .justify = Qt::AlignLeft});
}

// Expanding horizontally, each button fills the column's width. set_tight later takes the minimum
// width make_button leaves on Sound and Cards as their own.
QPushButton* panel_button(const QString& text, const QString& bg, const QString& fg) {
  auto* button = make_button({.text = text, .size = 10, .bg = bg, .fg = fg, .width_chars = 16});
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return button;
}

}  // namespace

GuidePanel::GuidePanel(bool sound_enabled, bool result_cards_enabled, Tooltips& tooltips,
                       QWidget* parent)
    : QFrame(parent) {
  setObjectName("coach_panel");
  // px scales the 260 px width with the UI scale, so a larger scale gives a wider panel.
  setFixedWidth(px(WIDTH));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  setStyleSheet(QString("QFrame#coach_panel { background-color: %1; border: 2px solid %2; }")
                    .arg(kGuideBg, kGuideBorder));
  // In a short window (and while the first-run hint adds to the button column) the lines
  // scroll inside the panel instead of being crushed; the bottom, where the buttons and
  // the hint are, stays in view.
  auto* frame_layout = new QVBoxLayout(this);
  frame_layout->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll->setObjectName("coach_scroll");
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  // The scroll area itself is never a Tab stop; the keyboard goes straight to the buttons inside
  // it.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The viewport and the content are both painted in the guide background, so no other colour
  // shows around or below the lines.
  set_background(scroll->viewport(), kGuideBg);
  auto* content = new QWidget;
  set_background(content, kGuideBg);
  scroll->setWidget(content);
  frame_layout->addWidget(scroll);
  QScrollBar* bar = scroll->verticalScrollBar();
  bar->setStyleSheet(QString("QScrollBar:vertical { background: %1; width: 8px; margin: 0; }"
                             "QScrollBar::handle:vertical { background: %2; min-height: 24px; }"
                             "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical "
                             "{ height: 0; }")
                         .arg(kGuideBg, kGuideBorder));
  // rangeChanged fires when the content's height changes relative to the viewport. While stacked,
  // the panel grows instead of scrolling. Otherwise the spacing is refitted, and moving the bar to
  // the range's new end keeps the bottom shown after every change.
  connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
    if (stacked_) {
      grow_to_content();
      return;
    }
    fit_spacing();
    bar->setValue(max);
  });
  content_ = content;
  auto* layout = new QVBoxLayout(content);
  lines_layout_ = layout;
  layout->setContentsMargins(px(16), px(16), px(16), px(16));
  layout->setSpacing(0);

  coach_title_label = make_label({.text = "KeyStave Guide\nPanel",
                                  .size = 15,
                                  .style = FontStyle::bold,
                                  .fg = kDeepTeal,
                                  .bg = kGuideBg});
  add_spaced(layout, coach_title_label, {0, 16});
  coach_separator = new QFrame;
  coach_separator->setFixedHeight(2);
  coach_separator->setStyleSheet(
      QString("QFrame { background-color: %1; border: none; }").arg(kPaleBlue));
  layout->addWidget(coach_separator);
  layout->addSpacing(px(16));

  // title and value are references to the public fields, so the loop below stores each new label
  // in its field; the tooltip goes on the heading only.
  struct Line {
    QLabel*& title;
    QLabel*& value;
    QLabel* title_label;
    QLabel* value_label;
    const char* tooltip;
  };
  Line lines[] = {
      {coach_focus_title, coach_focus_value, heading("Current Focus"),
       value("General Practice", 220), "Shows the kind of lesson KeyStave is building right now."},
      {coach_status_title, coach_status_value, heading("Status Updates:"),
       value("Waiting to begin.", 170), "Short updates about what KeyStave is noticing."},
      {coach_wpm_title, coach_wpm_value, heading("Live WPM"),
       value("--", 0, 18, FontStyle::bold, kDarkCyan),
       "Stands for Words Per Minute. Shows a live estimate while typing, then the final WPM "
       "after completion."},
      {coach_pattern_title, coach_pattern_value, heading("Watching"), value("Typing rhythm", 180),
       "The typing pattern that KeyStave is currently watching."},
      {coach_error_title, coach_error_value, heading("Accuracy & Recovery"),
       value("No session yet.", 180), "Shows mistakes, corrections and recovery pressure level."},
  };
  bool first = true;
  for (auto& line : lines) {
    line.title = line.title_label;
    line.value = line.value_label;
    // The first heading takes no gap above it, because the 16 px spacing after the separator
    // already stands there. The other headings take 14 px above and 2 px below.
    add_spaced(layout, line.title, {first ? 0 : 14, 2}, Qt::AlignLeft);
    layout->addWidget(line.value, 0, Qt::AlignLeft);
    tooltips.add_tooltip(line.title, line.tooltip);
    first = false;
  }
  // The quiet key line: the finger of the next key, a character the layout lacks, or the
  // layout notice. Hidden while it has nothing to say.
  coach_key_hint = value("", 220, 10, FontStyle::italic, kGreyTeal);
  coach_key_hint->hide();
  add_spaced(layout, coach_key_hint, {12, 0}, Qt::AlignLeft);
  // The stretch pushes the button frame to the bottom. Its vertical policy is not Fixed, so the
  // loop below leaves it out of gaps_ and it never shrinks when tight.
  layout->addStretch(1);
  layout->addSpacing(px(12));

  coach_button_frame = new QFrame;
  coach_button_frame->setObjectName("coach_button_frame");
  auto* buttons = new QVBoxLayout(coach_button_frame);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(px(6));
  coach_sound_button =
      panel_button(sound_enabled ? "Sound: On" : "Sound: Off", kPaleBlue, kDeepTeal);
  coach_result_card_button =
      panel_button(result_cards_enabled ? "Cards: On" : "Cards: Off", kPaleBlue, kDeepTeal);
  coach_feedback_button = panel_button("Feedback / Lesson Issues", "#FFE6D5", "#7A3E1D");
  // Sound and Cards stand one above the other, or side by side where the panel is tight.
  button_pair_ = new QGridLayout;
  button_pair_->setContentsMargins(0, 0, 0, 0);
  button_pair_->setSpacing(px(6));
  button_pair_->addWidget(coach_sound_button, 0, 0);
  button_pair_->addWidget(coach_result_card_button, 1, 0);
  buttons->addLayout(button_pair_);
  buttons->addWidget(coach_feedback_button);
  layout->addWidget(coach_button_frame);
  // Runs after every spacer has been added and before any set_tight(true), so each height recorded
  // in gaps_ is the full, untight one that set_tight restores.
  for (int i = 0; i < layout->count(); ++i) {
    QSpacerItem* gap = layout->itemAt(i)->spacerItem();
    if (gap && gap->sizePolicy().verticalPolicy() == QSizePolicy::Fixed)
      gaps_.emplace_back(gap, gap->sizeHint().height());
  }
  name_widgets();
  tooltips.add_tooltip(coach_sound_button, "Turn typing feedback sounds on or off.");
  tooltips.add_tooltip(coach_result_card_button, "Turn after-lesson result cards on or off.");
  tooltips.add_tooltip(
      coach_feedback_button,
      "Tell KeyStave when a lesson feels off, tiring, confusing, or uncomfortable.");
}

void GuidePanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  fit_spacing();
}

void GuidePanel::set_stacked(bool stacked) {
  if (stacked == stacked_) return;
  stacked_ = stacked;
  if (stacked) {
    // A stacked panel always uses the full spacing, because it grows to whatever height that
    // needs.
    set_tight(false);
    grow_to_content();
  } else {
    // Dropping the minimum height set by grow_to_content lets the panel shrink back to the window
    // before the spacing is refitted.
    setMinimumHeight(0);
    fit_spacing();
  }
}

void GuidePanel::grow_to_content() {
  // Invalidated first, so the measurement reflects the current texts rather than a cached hint.
  lines_layout_->invalidate();
  // Before the first layout the content's width is 0, so the panel's own scaled width stands in
  // for it.
  const int width = content_->width() > 0 ? content_->width() : px(WIDTH);
  const int needed = lines_layout_->hasHeightForWidth() ? lines_layout_->totalHeightForWidth(width)
                                                        : lines_layout_->totalSizeHint().height();
  // The frame's width is added twice, once for the top edge and once for the bottom.
  setMinimumHeight(needed + 2 * frameWidth());
}

void GuidePanel::fit_spacing() {
  if (stacked_) return;
  // fitting_ keeps a nested call from running while the spacing is being changed. Before the
  // constructor stores content_ there is nothing to measure.
  if (fitting_ || !content_) return;
  fitting_ = true;
  // Measured with the full spacing, so the choice depends on the contents alone and a
  // change of spacing cannot flip it back.
  const bool was_tight = tight_;
  set_tight(false);
  lines_layout_->invalidate();
  const int width = content_->width() > 0 ? content_->width() : px(WIDTH);
  const int needed = lines_layout_->hasHeightForWidth() ? lines_layout_->totalHeightForWidth(width)
                                                        : lines_layout_->totalSizeHint().height();
  // Example: a panel 600 px high with a frame width of 2 leaves 596 px, so contents needing 600 px
  // go tight while contents needing 596 px keep the full spacing.
  const bool tight = needed > height() - 2 * frameWidth();
  if (tight) {
    set_tight(true);
    lines_layout_->invalidate();
  }
  // updateGeometry runs only when the choice has flipped, so the scroll area re-lays the content
  // once rather than on every resize.
  if (tight != was_tight) content_->updateGeometry();
  fitting_ = false;
}

void GuidePanel::set_tight(bool tight) {
  tight_ = tight;
  // Tight, the title takes one line in a smaller size.
  coach_title_label->setText(tight ? "KeyStave Guide Panel" : "KeyStave Guide\nPanel");
  coach_title_label->setFont(ui_font(tight ? 12 : 15, FontStyle::bold));
  lines_layout_->setContentsMargins(px(16), tight ? px(6) : px(16), px(16), tight ? px(6) : px(16));
  // The first call always comes with tight false (fit_spacing and set_stacked both clear tightness
  // first), so the saved value is the buttons' untouched minimum width.
  if (pair_min_width_ < 0) pair_min_width_ = coach_sound_button->minimumWidth();
  for (QPushButton* b : {coach_sound_button, coach_result_card_button})
    b->setMinimumWidth(tight ? 0 : pair_min_width_);
  // Removing the widget and adding it again moves Cards from row 1, column 0 (under Sound) to row
  // 0, column 1 (beside it) when tight, and back again otherwise.
  button_pair_->removeWidget(coach_result_card_button);
  button_pair_->addWidget(coach_result_card_button, tight ? 0 : 1, tight ? 1 : 0);
  for (auto& [gap, full] : gaps_)
    gap->changeSize(0, tight ? std::min(full, 2) : full, QSizePolicy::Minimum, QSizePolicy::Fixed);
}

void GuidePanel::name_widgets() {
  const std::pair<QWidget*, const char*> names[] = {
      {coach_title_label, "coach_title_label"},
      {coach_separator, "coach_separator"},
      {coach_focus_title, "coach_focus_title"},
      {coach_focus_value, "coach_focus_value"},
      {coach_status_title, "coach_status_title"},
      {coach_status_value, "coach_status_value"},
      {coach_wpm_title, "coach_wpm_title"},
      {coach_wpm_value, "coach_wpm_value"},
      {coach_pattern_title, "coach_pattern_title"},
      {coach_pattern_value, "coach_pattern_value"},
      {coach_error_title, "coach_error_title"},
      {coach_error_value, "coach_error_value"},
      {coach_key_hint, "coach_key_hint"},
      {coach_sound_button, "coach_sound_button"},
      {coach_result_card_button, "coach_result_card_button"},
      {coach_feedback_button, "coach_feedback_button"},
  };
  // Each entry is dereferenced, so this runs only after the constructor has made every one of
  // these widgets.
  for (const auto& [widget, name] : names) widget->setObjectName(name);
}

}  // namespace ks
