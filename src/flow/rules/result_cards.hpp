#pragma once
// The result cards' rules: whether a card is due after a regular sentence, what it says,
// where it opens, and what its buttons, its settings popup and the guide panel's
// "Cards" button change in the settings and the debug log.
#include <optional>
#include <string>
#include <vector>

#include "core/typing_statistics.hpp"
#include "flow/views/result_card_view.hpp"
#include "support/json.hpp"

namespace ks {

class AppController;

class ResultCards {
 public:
  static constexpr int CARD_WIDTH = 560;
  static constexpr int CARD_HEIGHT = 560;
  static constexpr int SETTINGS_WIDTH = 460;
  static constexpr int SETTINGS_HEIGHT = 560;

  explicit ResultCards(AppController& app) : app_(app) {}
  ResultCards(const ResultCards&) = delete;
  ResultCards& operator=(const ResultCards&) = delete;

  // Without a view no card opens; the rules and the settings still apply.
  void attach_view(ResultCardView& view) { view_ = &view; }

  // Session completion calls this once the next sentence is on screen; it opens the card
  // when one is due. `error_summary` is part of the completion's hand-over but not shown.
  void show_lesson_result_card(const SessionStatistics& statistics,
                               const std::string& error_pressure, const std::string& error_summary,
                               const std::string& insight, bool completed_clean,
                               const Json& session_duration,
                               const std::vector<std::string>& slowest_names);
  // Repairs a frequency below 1 (saving the settings) on the way.
  bool should_show_lesson_result_card();

  std::string get_result_card_start_geometry(int width = CARD_WIDTH, int height = CARD_HEIGHT);
  // Centred over the card, or over the main window when there is no card.
  std::string get_child_popup_geometry(int width, int height);
  void remember_result_card_position();

  // The card's buttons; closing the card's window acts as "Continue".
  void close_result_card_popup();
  void disable_result_cards_from_popup();
  void show_result_card_settings_popup();

  // "Save Settings" of the settings popup with the two entries' texts. True when the
  // settings were applied and saved (the popup is then closed); false when an
  // information box refused an entry and the popup stays open.
  bool apply_result_card_settings(const std::string& frequency_text, const std::string& hide_text);

  // The guide panel's "Cards: On/Off" button.
  void toggle_result_cards_from_coach();
  void update_result_card_button_text();

 private:
  bool refuse(const std::string& title, const std::string& text);

  AppController& app_;
  ResultCardView* view_ = nullptr;
};

// A whole decimal number, optionally signed, after trimming; nullopt when the text is
// not one or does not fit.
std::optional<long long> parse_whole_number(const std::string& text);

}  // namespace ks
