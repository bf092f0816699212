/*
 * Records each call made to the result card's windows as a string and keeps the opened card's
 * place as the window would report it. CardFixture wires this view into a started controller, with
 * helpers for completing a sentence and reading back settings and debug events.
 */
#pragma once
// A recording stand-in for the result card's windows, and a controller fixture with it.
#include <optional>
#include <string>
#include <vector>

#include "controller_fixture.hpp"
#include "flow/views/result_card_view.hpp"
#include "testing/state_seam.hpp"

namespace ks::testing {

class RecordingResultCardView final : public ResultCardView {
 public:
  // The default matches the standard 1200x750 window, the size the centring tests compute from.
  WindowArea main{0, 0, 1200, 750};
  std::optional<WindowArea> card;  // the open card's place, as the window reports it
  std::optional<ResultCardText> shown;
  std::vector<std::string> calls;

  WindowArea main_window_area() override { return main; }
  std::optional<WindowArea> result_card_area() override { return card; }
  // The geometry string is parsed back into the card area, so a later close or settings popup
  // reads the place where the card opened. It expects a parsable geometry, and both offsets are
  // taken as plain values.
  void open_result_card(const ResultCardText& text, const std::string& geometry) override {
    shown = text;
    const auto g = parse_geometry(geometry);
    card = WindowArea{g->x.value, g->y.value, g->width, g->height};
    calls.push_back("open card " + geometry);
  }
  void destroy_result_card() override {
    card.reset();
    calls.push_back("destroy card");
  }
  void open_result_card_settings(long long frequency, const std::string& geometry) override {
    calls.push_back("open settings " + std::to_string(frequency) + " " + geometry);
  }
  void close_result_card_settings_popup() override { calls.push_back("close settings"); }
  void show_result_card_message(const std::string& title, const std::string& text) override {
    calls.push_back("info " + title + " | " + text);
  }
};

struct CardFixture : ControllerFixture {
  RecordingResultCardView cards_view;

  ResultCards& start_cards() {
    start();
    app->result_cards.attach_view(cards_view);
    return app->result_cards;
  }
  // A regular sentence completed: the counter goes up, then the card is considered.
  bool complete_sentence() {
    ++StateSeam::state(*app).session_count;
    // Cleared first so that opened reflects only this call.
    cards_view.shown.reset();
    app->result_cards.show_lesson_result_card(SessionStatistics{.wpm = 42.25}, "low", "", "", true,
                                              3.5, {});
    const bool opened = cards_view.shown.has_value();
    // Closing the opened card leaves the next sentence free to open a fresh one.
    if (opened) app->result_cards.close_result_card_popup();
    return opened;
  }
  Json saved_settings() const { return *loads(dir.read(SETTINGS_FILE)); }
  // Lists the event_type of each debug event in the order loaded.
  std::vector<std::string> event_types() const {
    std::vector<std::string> types;
    for (const Json& e : app->load_debug_events()) types.push_back(e["event_type"]);
    return types;
  }
};

}  // namespace ks::testing
