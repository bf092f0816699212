#pragma once
// The result card and its settings popup as the card rules see them: windows to open,
// close and measure. The ui layer implements it with dialogs; tests with a recorder.
#include <optional>
#include <string>

#include "flow/texts/result_card_text.hpp"
#include "flow/views/popup_geometry.hpp"

namespace ks {

class ResultCardView {
 public:
  virtual ~ResultCardView() = default;

  // The main window's current place, pending layout applied first.
  virtual WindowArea main_window_area() = 0;
  // The card's current place; nullopt when there is no card or it cannot be measured.
  virtual std::optional<WindowArea> result_card_area() = 0;

  // Opens the modal card at a geometry text, raised and focused.
  virtual void open_result_card(const ResultCardText& text, const std::string& geometry) = 0;
  // Destroys the card (and any settings popup over it) and puts the keyboard focus back
  // into the lesson's input box.
  virtual void destroy_result_card() = 0;

  // Opens the modal settings popup over the card, its frequency entry holding `frequency`.
  virtual void open_result_card_settings(long long frequency, const std::string& geometry) = 0;
  // Closes the settings popup and hands the modal focus back to the card when it exists.
  virtual void close_result_card_settings_popup() = 0;
  // An information box over the settings popup; the popup stays open.
  virtual void show_result_card_message(const std::string& title, const std::string& text) = 0;
};

}  // namespace ks
