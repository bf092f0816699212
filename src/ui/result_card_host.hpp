#pragma once
// The result card's windows for the card rules: it opens, measures and destroys the
// card and its settings popup over the main window, and routes their buttons back to
// the rules. A child of the main window, so it lives as long as the window.
#include <QObject>
#include <QPointer>

#include "flow/rules/result_cards.hpp"
#include "flow/views/result_card_view.hpp"
#include "ui/result_card.hpp"
#include "ui/result_card_settings_popup.hpp"

namespace ks {

class TypingApp;

class ResultCardHost : public QObject, public ResultCardView {
  Q_OBJECT

 public:
  ResultCardHost(TypingApp& window, ResultCards& rules);

  // The open card and settings popup; null when there is none.
  ResultCard* card() const { return card_; }
  ResultCardSettingsPopup* settings_popup() const { return settings_; }

  WindowArea main_window_area() override;
  std::optional<WindowArea> result_card_area() override;
  void open_result_card(const ResultCardText& text, const std::string& geometry) override;
  void destroy_result_card() override;
  void open_result_card_settings(long long frequency, const std::string& geometry) override;
  void close_result_card_settings_popup() override;
  void show_result_card_message(const std::string& title, const std::string& text) override;

 private:
  void connect_card_buttons();

  TypingApp& window_;
  ResultCards& rules_;
  QPointer<ResultCard> card_;
  QPointer<ResultCardSettingsPopup> settings_;
};

}  // namespace ks
