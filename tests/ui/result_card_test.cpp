/*
 * Exercises the lesson result card and its settings popup through a real app window. CardFixture
 * starts the app on a folder and keeps the ResultCardHost found among the window's children. It
 * shows a card by setting the session count through StateSeam and calling show_lesson_result_card,
 * then reads back whatever card the host holds. Every step that closes a window is followed by
 * settle, so the host's card or popup reads null afterwards. Results are checked against the
 * settings file and debug log on disk, and a second fixture on the same folder shows that a saved
 * place survives a restart.
 */
#include "ui/result_card.hpp"

#include <gtest/gtest.h>

#include <QApplication>

#include "app_fixture.hpp"
#include "records/debug_log.hpp"
#include "records/settings.hpp"
#include "testing/console_capture.hpp"
#include "testing/state_seam.hpp"
#include "ui/result_card_host.hpp"
#include "ui/window_geometry.hpp"

namespace ks {
namespace {

using testing::AppFixture;
using testing::click;

// Both overloads turn the widget's QString text into std::string, so gtest can compare it with
// literals and print it on failure.
std::string text_of(const QLabel* label) { return label->text().toStdString(); }
std::string text_of(const QPushButton* button) { return button->text().toStdString(); }

struct CardFixture : AppFixture {
  ResultCardHost* host = nullptr;

  // The host is looked up after start, so it is null if the window has no ResultCardHost child.
  testing::TestTypingApp& start_app(const std::filesystem::path& folder) {
    auto& w = start(folder);
    host = w.findChild<ResultCardHost*>();
    return w;
  }
  // The card of the n-th regular sentence, as completion would show it.
  ResultCard* show_card(long long sentence, const std::string& insight = "Smooth rhythm.") {
    StateSeam::state(window->app()).session_count = sentence;
    window->app().result_cards.show_lesson_result_card(SessionStatistics{.wpm = 42.25}, "low",
                                                       "No errors", insight, true, 0, {"th", "he"});
    QApplication::processEvents();
    return host->card();
  }
  // Widgets closed with deleteLater are not removed by processEvents alone, so the explicit
  // DeferredDelete dispatch deletes them before the next check.
  void settle() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  Json saved_settings() const { return *loads(dir.read(SETTINGS_FILE)); }
  // Only the newest debug event is returned, which is the one written by the step just taken.
  Json last_event() const {
    return load_debug_events(dir / DEBUG_LOG_FILE, testing::quiet_console()).back();
  }
};

TEST(ResultCardWindow, ShowsTheSentencesResultCentredOverTheMainWindow) {
  CardFixture f;
  auto& w = f.start_app(f.dir.path());
  ResultCard* card = f.show_card(1);
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->isVisible());
  EXPECT_EQ(card->windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(card->windowTitle(), "Lesson Result");
  EXPECT_EQ(card->size(), QSize(560, 560));
  // The position is compared as a formatted geometry string against a popup of the same size
  // centred over the main window.
  EXPECT_EQ(format_geometry(window_area(card)), get_centered_popup_geometry(560, 560, &w));
  EXPECT_EQ(text_of(card->title_label), "Lesson Result");
  EXPECT_EQ(text_of(card->subtitle_label), "A quick look at what KeyStave noticed.");
  std::vector<std::string> lines;
  for (const QLabel* label : card->stat_labels) lines.push_back(text_of(label));
  // 42.25 is shown as "WPM: 42.2", and no timing was given, so the duration reads 0 seconds.
  EXPECT_EQ(lines, (std::vector<std::string>{"WPM: 42.2", "Typing friction: Low",
                                             "Completion: Exact match", "Duration: 0 seconds",
                                             "Accuracy signal: Not measured"}));
  EXPECT_EQ(text_of(card->noticed_label),
            "KeyStave noticed:\nClean run. KeyStave is watching transitions like: th, he.");
  ASSERT_NE(card->insight_label, nullptr);
  EXPECT_EQ(text_of(card->insight_label), "Coaching note:\nSmooth rhythm.");
  EXPECT_EQ(text_of(card->continue_button), "Continue");
  EXPECT_EQ(text_of(card->settings_button), "Card Settings");
  EXPECT_EQ(text_of(card->turn_off_button), "Turn result cards off");
  EXPECT_FALSE(card->stat_labels[0]->font().bold());

  f.host->destroy_result_card();
  // An empty insight string leaves insight_label null instead of showing an empty coaching note.
  EXPECT_EQ(f.show_card(2, "")->insight_label, nullptr);
}

TEST(ResultCardWindow, AMovedCardReopensAtTheSamePlaceAlsoAfterARestart) {
  CardFixture f;
  auto& w = f.start_app(f.dir.path());
  ResultCard* card = f.show_card(1);
  card->move(123, 45);
  click(card->continue_button);
  f.settle();
  EXPECT_EQ(f.host->card(), nullptr);
  // Closing the card saves its place in the form WxH+X+Y and gives the focus back to the lesson's
  // input box.
  EXPECT_EQ(f.saved_settings()["result_card_geometry"], "560x560+123+45");
  EXPECT_EQ(w.focusWidget(), w.lesson_frame->input_box);

  // The window's own close button acts as "Continue" too.
  card = f.show_card(2);
  EXPECT_EQ(card->pos(), QPoint(123, 45));
  card->move(200, 60);
  card->close();
  f.settle();
  EXPECT_EQ(f.host->card(), nullptr);
  EXPECT_EQ(f.saved_settings()["result_card_geometry"], "560x560+200+60");

  // A second fixture on the same folder starts a fresh window, which reads the place saved by the
  // first.
  CardFixture restarted;
  restarted.start_app(f.dir.path());
  EXPECT_EQ(restarted.show_card(1)->pos(), QPoint(200, 60));
}

TEST(ResultCardWindow, APlaceOffEveryScreenOpensOverTheMainWindowInstead) {
  CardFixture f;
  // The saved place lies off every screen, so it is dropped, but its 560x500 size is kept and the
  // card is centred over the window.
  f.dir.write(SETTINGS_FILE, R"({"result_card_geometry": "560x500+9000+9000"})");
  auto& w = f.start_app(f.dir.path());
  ResultCard* card = f.show_card(1);
  EXPECT_EQ(format_geometry(window_area(card)), get_centered_popup_geometry(560, 500, &w));
}

TEST(ResultCardWindow, TurningCardsOffClosesTheCardAndRelabelsTheGuideButton) {
  CardFixture f;
  auto& w = f.start_app(f.dir.path());
  click(f.show_card(3)->turn_off_button);
  f.settle();
  EXPECT_EQ(f.host->card(), nullptr);
  // Turning cards off relabels the guide button, saves the setting and logs an event with the
  // session count (3). The next card then returns null.
  EXPECT_EQ(text_of(w.lesson_frame->coach_panel->coach_result_card_button), "Cards: Off");
  EXPECT_EQ(f.saved_settings()["result_cards_enabled"], false);
  EXPECT_EQ(f.last_event()["event_type"], "result_cards_disabled");
  EXPECT_EQ(f.last_event()["details"]["current_session_count"], 3);
  EXPECT_EQ(f.show_card(4), nullptr);
}

TEST(ResultCardSettingsWindow, PresetsFillTheEntriesAndSavingKeepsTheCardOpen) {
  CardFixture f;
  f.start_app(f.dir.path());
  ResultCard* card = f.show_card(3);
  card->move(100, 80);
  click(card->settings_button);
  QApplication::processEvents();
  ResultCardSettingsPopup* popup = f.host->settings_popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->windowTitle(), "Result Card Settings");
  EXPECT_EQ(popup->parentWidget(), card);
  // The popup is centred horizontally on the card: 100 + (560 − 460) / 2 = 150, with the card's y
  // of 80 kept.
  EXPECT_EQ(format_geometry(window_area(popup)), "460x560+150+80");
  EXPECT_EQ(text_of(popup->title_label), "Result Card Settings");
  EXPECT_EQ(popup->frequency_entry->text(), "1");
  EXPECT_EQ(popup->hide_entry->text(), "");
  std::vector<std::string> presets;
  for (auto* b : popup->frequency_preset_buttons) presets.push_back(text_of(b));
  for (auto* b : popup->hide_preset_buttons) presets.push_back(text_of(b));
  EXPECT_EQ(presets, (std::vector<std::string>{"Every 1", "Every 5", "Every 10", "Every 25", "5",
                                               "10", "25", "50"}));

  click(popup->frequency_preset_buttons[1]);
  click(popup->hide_preset_buttons[1]);
  EXPECT_EQ(popup->frequency_entry->text(), "5");
  EXPECT_EQ(popup->hide_entry->text(), "10");
  click(popup->save_button);
  f.settle();
  EXPECT_EQ(f.host->settings_popup(), nullptr);
  EXPECT_EQ(f.host->card(), card);
  EXPECT_TRUE(card->isVisible());
  const Json saved = f.saved_settings();
  EXPECT_EQ(saved["result_card_frequency"], 5);
  // The skip value is the current session count plus the hide entry: 3 + 10 = 13.
  EXPECT_EQ(saved["result_cards_skip_until_session"], 13);
  // Saving the settings also stores the card's current place, here the spot it was moved to.
  EXPECT_EQ(saved["result_card_geometry"], "560x560+100+80");
  EXPECT_EQ(f.last_event()["event_type"], "result_card_settings_updated");
}

TEST(ResultCardSettingsWindow, ARefusedEntryAnswersWithABoxAndCancelSavesNothing) {
  CardFixture f;
  auto& w = f.start_app(f.dir.path());
  click(f.show_card(1)->settings_button);
  ResultCardSettingsPopup* popup = f.host->settings_popup();
  ASSERT_NE(popup, nullptr);
  const std::string before = f.dir.read(SETTINGS_FILE);
  popup->frequency_entry->setText("0");
  click(popup->save_button);
  popup->frequency_entry->setText("3");
  popup->hide_entry->setText("0");
  click(popup->save_button);
  f.settle();
  // Each refused entry answers with its own box, in order, and the popup stays open after both.
  EXPECT_EQ(w.boxes, (std::vector<std::string>{
                         "info Card Settings | Result cards must show at least every 1 lesson.",
                         "info card Settings | Temporary hide must be greater than zero."}));
  EXPECT_EQ(f.host->settings_popup(), popup);
  click(popup->cancel_button);
  f.settle();
  EXPECT_EQ(f.host->settings_popup(), nullptr);
  EXPECT_NE(f.host->card(), nullptr);
  EXPECT_EQ(f.dir.read(SETTINGS_FILE), before);
  EXPECT_EQ(w.state().result_card_frequency, 3);  // took effect before the refusal
}

TEST(ResultCardGuideButton, TogglesCardsAndShowsItInThePanel) {
  CardFixture f;
  auto& w = f.start_app(f.dir.path());
  const auto* panel = w.lesson_frame->coach_panel;
  click(panel->coach_result_card_button);
  EXPECT_EQ(text_of(panel->coach_result_card_button), "Cards: Off");
  EXPECT_EQ(text_of(panel->coach_status_value), "Lesson result cards are off.");
  EXPECT_EQ(f.saved_settings()["result_cards_enabled"], false);
  // The skip is set while cards are off, so the check below shows that turning them back on saves
  // it as 0.
  StateSeam::state(w.app()).result_cards_skip_until_session = 40;
  click(panel->coach_result_card_button);
  EXPECT_EQ(text_of(panel->coach_result_card_button), "Cards: On");
  EXPECT_EQ(text_of(panel->coach_status_value), "Lesson result cards are on.");
  EXPECT_EQ(f.saved_settings()["result_cards_skip_until_session"], 0);
}

}  // namespace
}  // namespace ks
