#pragma once
// The modal "Result Card Settings" popup over a result card: how often cards appear and
// an optional pause of N lessons, each with preset buttons. "Save Settings" hands both
// entries to the card rules; "Cancel" and the close button only close the popup.
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <vector>

namespace ks {

// Replaces the entry's content with the value as text.
void set_entry_to_value(QLineEdit* entry, long long value);

class ResultCardSettingsPopup : public QDialog {
  Q_OBJECT

 public:
  static constexpr int FREQUENCY_PRESETS[] = {1, 5, 10, 25};
  static constexpr int HIDE_PRESETS[] = {5, 10, 25, 50};

  ResultCardSettingsPopup(long long frequency, QWidget* card);

  QLabel* title_label;
  QLabel* subtitle_label;
  QLineEdit* frequency_entry;
  QLineEdit* hide_entry;
  std::vector<QPushButton*> frequency_preset_buttons;
  std::vector<QPushButton*> hide_preset_buttons;
  QLabel* note_label;
  QPushButton* save_button;
  QPushButton* cancel_button;

  // The window's close button and Escape act as "Cancel".
  std::function<void()> on_close_request;

  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QLineEdit* add_setting_panel(QBoxLayout* layout, const QString& heading,
                               const QString& button_prefix, const int (&presets)[4],
                               std::vector<QPushButton*>& buttons);
};

}  // namespace ks
