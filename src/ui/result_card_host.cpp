#include "ui/result_card_host.hpp"

#include <QGuiApplication>

#include "ui/guarded.hpp"
#include "ui/typing_app.hpp"
#include "ui/window_geometry.hpp"

namespace ks {
namespace {

void bring_forward(QWidget* window) {
  window->raise();
  window->activateWindow();
  window->setFocus();
}

// Hidden at once and deleted when control returns to the event loop, since the request
// may come from one of the window's own buttons.
void dispose(QWidget* window) {
  window->hide();
  window->deleteLater();
}

}  // namespace

ResultCardHost::ResultCardHost(TypingApp& window, ResultCards& rules)
    : QObject(&window), window_(window), rules_(rules) {
  setObjectName("result_card_host");
}

WindowArea ResultCardHost::main_window_area() { return window_area(&window_); }

std::optional<WindowArea> ResultCardHost::result_card_area() {
  if (!card_) return std::nullopt;
  return window_area(card_);
}

void ResultCardHost::open_result_card(const ResultCardText& text, const std::string& geometry) {
  if (card_) dispose(card_);
  card_ = new ResultCard(text, &window_);
  // A remembered place may come from a larger screen, or be damaged: a card whose buttons
  // lie off the screen locks the window, so it is fitted into this screen's available
  // area, with its remembered size wherever that fits.
  bool fit = window_.state().result_card_geometry == geometry;
  apply_geometry(card_, geometry, fit ? FitToScreen::yes : FitToScreen::no);
  // A place remembered on a screen that is gone opens over the main window instead.
  if (!QGuiApplication::screenAt(card_->frameGeometry().center())) {
    apply_geometry(card_, get_centered_popup_geometry(card_->width(), card_->height(), &window_));
    fit = false;
  }
  if (fit) keep_within_screen(card_);
  connect_card_buttons();
  card_->show();
  if (fit) keep_within_screen(card_);  // again, with the window frame known
  bring_forward(card_);
}

void ResultCardHost::connect_card_buttons() {
  ResultCards& rules = rules_;
  card_->on_close_request = [&rules] { rules.close_result_card_popup(); };
  connect(card_->continue_button, &QPushButton::clicked, card_,
          guarded(card_->continue_button, [&rules] { rules.close_result_card_popup(); }));
  connect(card_->settings_button, &QPushButton::clicked, card_,
          guarded(card_->settings_button, [&rules] { rules.show_result_card_settings_popup(); }));
  connect(card_->turn_off_button, &QPushButton::clicked, card_,
          guarded(card_->turn_off_button, [&rules] { rules.disable_result_cards_from_popup(); }));
}

void ResultCardHost::destroy_result_card() {
  if (settings_) dispose(settings_);
  settings_ = nullptr;
  if (card_) dispose(card_);
  card_ = nullptr;
  window_.activateWindow();
  window_.lesson_frame->input_box->setFocus();
}

void ResultCardHost::open_result_card_settings(long long frequency, const std::string& geometry) {
  if (settings_) dispose(settings_);
  settings_ = new ResultCardSettingsPopup(
      frequency, card_ ? static_cast<QWidget*>(card_.data()) : static_cast<QWidget*>(&window_));
  apply_geometry(settings_, geometry);
  ResultCardSettingsPopup* popup = settings_;
  settings_->on_close_request = [this] { close_result_card_settings_popup(); };
  connect(popup->cancel_button, &QPushButton::clicked, popup,
          guarded(popup->cancel_button, [this] { close_result_card_settings_popup(); }));
  connect(popup->save_button, &QPushButton::clicked, popup,
          guarded(popup->save_button, [this, popup] {
            rules_.apply_result_card_settings(popup->frequency_entry->text().toStdString(),
                                              popup->hide_entry->text().toStdString());
          }));
  settings_->show();
  bring_forward(settings_);
}

void ResultCardHost::close_result_card_settings_popup() {
  if (settings_) dispose(settings_);
  settings_ = nullptr;
  if (card_) bring_forward(card_);
}

void ResultCardHost::show_result_card_message(const std::string& title, const std::string& text) {
  window_.show_info(title, text);
}

}  // namespace ks
