/*
 * Decides when the lesson result card opens and where it and its settings popup sit, and applies
 * the popup's choices to the app's state. Before each close or settings change, the card's
 * position is read back from the view and remembered, so the next card opens where the last one
 * was. Each call on the result card view is skipped when no ResultCardView is attached.
 */
#include "flow/rules/result_cards.hpp"

#include <charconv>
#include <limits>

#include "flow/controller/app_controller.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

// Destroys the card when it leaves scope, also when saving the settings failed: a modal
// card that cannot close would lock the whole window.
class DestroyCardAtEnd {
 public:
  explicit DestroyCardAtEnd(ResultCardView* view) : view_(view) {}
  DestroyCardAtEnd(const DestroyCardAtEnd&) = delete;
  DestroyCardAtEnd& operator=(const DestroyCardAtEnd&) = delete;
  ~DestroyCardAtEnd() {
    if (view_) view_->destroy_result_card();
  }

 private:
  ResultCardView* view_;
};

// Adds without passing the largest long long: a session count of 5 and a hide count at the maximum
// give the maximum rather than wrapping.
long long saturating_sum(long long a, long long b) {
  constexpr long long most = std::numeric_limits<long long>::max();
  return b > 0 && a > most - b ? most : a + b;
}

}  // namespace

std::optional<long long> parse_whole_number(const std::string& text) {
  // Accepts surrounding white space and one leading sign: " +12 " gives 12 and "-3" gives -3,
  // while "", "+", "1.5" and "1e3" give nullopt.
  const std::string number = strip(text);
  const bool signed_number = !number.empty() && (number.front() == '+' || number.front() == '-');
  const std::size_t first_digit = signed_number ? 1 : 0;
  if (number.size() == first_digit) return std::nullopt;
  for (std::size_t i = first_digit; i < number.size(); ++i) {
    if (number[i] < '0' || number[i] > '9') return std::nullopt;
  }
  // from_chars takes a minus sign but not a plus sign.
  const char* begin = number.data() + (number.front() == '+' ? 1 : 0);
  const char* end = number.data() + number.size();
  long long value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value);
  // Digits that overflow long long make from_chars report an error, so an overlong number gives
  // nullopt instead of a wrapped value.
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

void ResultCards::show_lesson_result_card(const SessionStatistics& statistics,
                                          const std::string& error_pressure,
                                          const std::string& /*error_summary*/,
                                          const std::string& insight, bool completed_clean,
                                          const Json& session_duration,
                                          const std::vector<std::string>& slowest_names) {
  if (!should_show_lesson_result_card() || !view_) return;
  view_->open_result_card(build_result_card_text(statistics, error_pressure, insight,
                                                 completed_clean, session_duration, slowest_names),
                          get_result_card_start_geometry());
}

bool ResultCards::should_show_lesson_result_card() {
  AppState& state = app_.state_;
  if (!state.result_cards_enabled) return false;
  // A frequency below 1 is repaired to 1 and saved before the check, so the modulo below never
  // divides by zero.
  if (state.result_card_frequency < 1) {
    state.result_card_frequency = 1;
    app_.save_settings();
  }
  // With skip_until_session at 10, the card stays hidden while session_count is 10 or less. After
  // that, with a frequency of 3, it shows at 12, 15 and so on.
  if (state.session_count <= state.result_cards_skip_until_session) return false;
  return state.result_card_frequency == 1 || state.session_count % state.result_card_frequency == 0;
}

std::string ResultCards::get_result_card_start_geometry(int width, int height) {
  const auto& remembered = app_.state_.result_card_geometry;
  // A remembered text that is not a usable geometry is passed over rather than failing
  // to open the card.
  if (remembered && contains(*remembered, "x") && parse_geometry(*remembered)) return *remembered;
  return get_centered_popup_geometry(width, height,
                                     view_ ? view_->main_window_area() : WindowArea{});
}

std::string ResultCards::get_child_popup_geometry(int width, int height) {
  if (!view_) return get_centered_popup_geometry(width, height, WindowArea{});
  // The settings popup centres on the open card when the view reports the card's area, and
  // otherwise on the main window.
  if (const auto card = view_->result_card_area()) {
    return get_centered_popup_geometry(width, height, *card);
  }
  return get_centered_popup_geometry(width, height, view_->main_window_area());
}

void ResultCards::remember_result_card_position() {
  if (!view_) return;
  if (const auto card = view_->result_card_area()) {
    app_.state_.result_card_geometry = format_geometry(*card);
  }
}

void ResultCards::close_result_card_popup() {
  // The geometry is taken from the card while it still exists. The destroy happens at scope end,
  // after save_settings has written that geometry.
  remember_result_card_position();
  DestroyCardAtEnd destroy(view_);
  app_.save_settings();
}

void ResultCards::disable_result_cards_from_popup() {
  app_.state_.result_cards_enabled = false;
  remember_result_card_position();
  DestroyCardAtEnd destroy(view_);
  app_.save_settings();
  update_result_card_button_text();
  app_.write_debug_event("result_cards_disabled",
                         Json{{"current_session_count", app_.state_.session_count}});
}

void ResultCards::show_result_card_settings_popup() {
  if (!view_) return;
  remember_result_card_position();
  view_->open_result_card_settings(app_.state_.result_card_frequency,
                                   get_child_popup_geometry(SETTINGS_WIDTH, SETTINGS_HEIGHT));
}

bool ResultCards::refuse(const std::string& title, const std::string& text) {
  if (view_) view_->show_result_card_message(title, text);
  return false;
}

bool ResultCards::apply_result_card_settings(const std::string& frequency_text,
                                             const std::string& hide_text) {
  AppState& state = app_.state_;
  // A refused frequency returns before any change, leaving the popup open with a message.
  const auto frequency = parse_whole_number(frequency_text);
  if (!frequency) {
    return refuse("Card Settings",
                  "please enter a whole number for how often result cards should appear.");
  }
  if (*frequency < 1) {
    return refuse("Card Settings", "Result cards must show at least every 1 lesson.");
  }
  // These take effect at once, even when the hide entry is refused below.
  state.result_card_frequency = *frequency;
  state.result_cards_enabled = true;

  // A blank hide entry keeps the current skip_until_session.
  if (!strip(hide_text).empty()) {
    const auto count = parse_whole_number(hide_text);
    if (!count) {
      return refuse("Card Settings", "Please enter a whole number for the temporary hide option.");
    }
    if (*count < 1) return refuse("card Settings", "Temporary hide must be greater than zero.");
    // With a session_count of 20 and a hide of 5, cards stay hidden while session_count is 25 or
    // less.
    state.result_cards_skip_until_session = saturating_sum(state.session_count, *count);
    app_.write_debug_event("result_card_snoozed",
                           Json{{"lesson_count", *count},
                                {"current_session_count", state.session_count},
                                {"skip_until_session", state.result_cards_skip_until_session},
                                {"source", "card_settings_popup"}});
  }

  // Reached only when both entries were accepted; only then are the settings saved and the popup
  // closed.
  remember_result_card_position();
  app_.save_settings();
  update_result_card_button_text();
  app_.write_debug_event(
      "result_card_settings_updated",
      Json{{"result_card_frequency", state.result_card_frequency},
           {"result_cards_skip_until_session", state.result_cards_skip_until_session}});
  if (view_) view_->close_result_card_settings_popup();
  return true;
}

void ResultCards::toggle_result_cards_from_coach() {
  AppState& state = app_.state_;
  state.result_cards_enabled = !state.result_cards_enabled;
  // Turning cards back on here clears any temporary hide. Turning them off leaves it, so it
  // applies again if cards are re-enabled from the settings popup with a blank hide entry.
  if (state.result_cards_enabled) {
    state.result_cards_skip_until_session = 0;
    app_.update_coach_panel({.status = "Lesson result cards are on."});
  } else {
    app_.update_coach_panel({.status = "Lesson result cards are off."});
  }
  update_result_card_button_text();
  app_.save_settings();
}

void ResultCards::update_result_card_button_text() {
  // Does nothing when no lesson view is attached.
  if (LessonView* view = app_.lesson_view()) {
    view->set_cards_button_text(app_.state_.result_cards_enabled ? "Cards: On" : "Cards: Off");
  }
}

}  // namespace ks
