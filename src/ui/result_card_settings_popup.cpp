/*
 * Builds the modal settings popup: two bordered panels, each a fixed-width entry with a row of
 * preset buttons that overwrite that entry, then Save and Cancel buttons. The constructor fills
 * the frequency entry from the given value and leaves the hide entry blank. Escape and the
 * window's close button never close the dialog themselves. Both reject() and closeEvent() pass the
 * request to on_close_request, so the owner decides when the popup is disposed, and with no
 * callback set it stays open. Save and Cancel are public and are connected by whoever creates the
 * popup.
 */
#include "ui/result_card_settings_popup.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/guarded.hpp"
#include "ui/style.hpp"

namespace ks {
namespace {

// Makes an entry wide enough for the given number of characters in its own font. The extra 10
// pixels cover the stylesheet's 1-pixel border and 2-pixel padding on both sides.
QLineEdit* entry_of_width(int columns) {
  auto* entry = new QLineEdit;
  entry->setFont(ui_font(11));
  entry->setStyleSheet(
      QString("QLineEdit { background-color: %1; color: %2; border: 1px solid %3; padding: 2px; }")
          .arg(kCardBg, text_colour_on(kSecondaryText, kCardBg), outline_on(kBorder, kCardBg)) +
      focus_rule("QLineEdit", kSecondaryText));
  // Measured after setFont, so the width follows the 11-point font set above and not the default
  // font.
  entry->setFixedWidth(columns_width(entry->font(), columns) + 10);
  return entry;
}

}  // namespace

void set_entry_to_value(QLineEdit* entry, long long value) {
  entry->setText(QString::number(value));
}

// The card is the parent, so the popup is placed over the card and goes with it. ApplicationModal
// blocks input to the card and the main window until the popup is disposed.
ResultCardSettingsPopup::ResultCardSettingsPopup(long long frequency, QWidget* card)
    : QDialog(card) {
  setWindowTitle("Result Card Settings");
  setWindowModality(Qt::ApplicationModal);
  set_background(this, kScreenBg);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(px(20), px(18), px(20), px(18));
  layout->setSpacing(0);

  title_label = make_label({.text = "Result Card Settings", .size = 20, .style = FontStyle::bold});
  add_spaced(layout, title_label, {0, 6});
  subtitle_label = make_label({.text = "Control how often KeyStave pauses to show lesson results.",
                               .size = 10,
                               .fg = kMutedText,
                               .wrap = 380});
  add_spaced(layout, subtitle_label, {0, 14});

  // Each panel returns its entry, which is kept as a public member so the entry texts can be read
  // on save. The panel's preset buttons are appended to the vector passed in.
  frequency_entry = add_setting_panel(layout, "Show result cards every:", "Every ",
                                      FREQUENCY_PRESETS, frequency_preset_buttons);
  // Only the frequency starts filled. The hide entry stays empty, which the note below tells the
  // user means "change only the frequency".
  set_entry_to_value(frequency_entry, frequency);
  hide_entry = add_setting_panel(layout, "Temporarily hide cards for:", "", HIDE_PRESETS,
                                 hide_preset_buttons);
  note_label = make_label(
      {.text = "Leave temporary hide blank if you only want to change the normal frequency.",
       .size = 9,
       .fg = kMutedText,
       .wrap = 400});
  add_spaced(layout, note_label, {0, 14});

  save_button = make_button({.text = "Save Settings", .bg = kSuccessGreen, .width_chars = 16});
  cancel_button = make_button({.text = "Cancel", .bg = kRaisedBg, .width_chars = 12});
  auto* row = new QHBoxLayout;
  row->setSpacing(px(10));
  row->addStretch(1);
  row->addWidget(save_button);
  row->addWidget(cancel_button);
  row->addStretch(1);
  layout->addLayout(row);
  layout->addStretch(1);
  // Runs last so it also reaches the preset buttons made in add_setting_panel. With auto-default
  // off, Enter in an entry does not press Save or a preset.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
}

// Adds one bordered panel to layout: a bold heading, the entry followed by "lesson(s)", and four
// preset buttons labelled prefix plus number. For example, the frequency panel gives "Every 5",
// while the hide panel, with its empty prefix, gives just "10". The array reference fixes the
// preset count at four at compile time.
QLineEdit* ResultCardSettingsPopup::add_setting_panel(QBoxLayout* layout, const QString& heading,
                                                      const QString& button_prefix,
                                                      const int (&presets)[4],
                                                      std::vector<QPushButton*>& buttons) {
  auto* panel = new QFrame;
  // The object name limits the border rule to this frame. QLabel derives from QFrame, so an
  // unscoped QFrame rule would also draw borders around the labels inside.
  panel->setObjectName("result_card_setting_panel");
  panel->setStyleSheet(
      QString("QFrame#result_card_setting_panel { background-color: %1; border: 2px solid "
              "%2; }")
          .arg(kRaisedBg, outline_on(kBorder, kRaisedBg)));
  auto* inner = new QVBoxLayout(panel);
  inner->setContentsMargins(px(16), px(12), px(16), px(12));
  inner->setSpacing(px(8));
  QLabel* title = make_label({.text = heading,
                              .size = 11,
                              .style = FontStyle::bold,
                              .fg = kSecondaryText,
                              .bg = kRaisedBg});
  inner->addWidget(title, 0, Qt::AlignHCenter);

  auto* entry_row = new QHBoxLayout;
  entry_row->addStretch(1);
  QLineEdit* entry = entry_of_width(7);
  entry->setAccessibleName(heading);  // the entry is read out by the heading above it
  title->setBuddy(entry);
  entry_row->addWidget(entry);
  entry_row->addWidget(make_label({.text = "lesson(s)", .fg = kSecondaryText, .bg = kRaisedBg}));
  entry_row->addStretch(1);
  inner->addLayout(entry_row);

  auto* preset_row = new QHBoxLayout;
  preset_row->setSpacing(px(6));
  preset_row->addStretch(1);
  for (const int preset : presets) {
    auto* button = make_button({.text = button_prefix + QString::number(preset),
                                .size = 9,
                                .bg = kPaleBlue,
                                .fg = kDeepTeal});
    // entry and preset are captured by value, so each button writes its own number into this
    // panel's entry, replacing whatever was typed.
    connect(button, &QPushButton::clicked, this,
            guarded(button, [entry, preset] { set_entry_to_value(entry, preset); }));
    preset_row->addWidget(button);
    buttons.push_back(button);
  }
  preset_row->addStretch(1);
  inner->addLayout(preset_row);
  add_spaced(layout, panel, {0, 12}, {});
  return entry;
}

// Escape calls reject(), whose default would close the dialog at once. Here it goes to
// on_close_request, so the host can dispose the popup and bring the card forward again.
void ResultCardSettingsPopup::reject() {
  if (on_close_request) on_close_request();
}

// The event is ignored, so the window stays open until the handler disposes it. With no handler
// set, the close button does nothing.
void ResultCardSettingsPopup::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (on_close_request) on_close_request();
}

}  // namespace ks
