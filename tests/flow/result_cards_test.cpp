/*
 * Drives the controller's result cards through the recording card view. It covers when a card is
 * due from the session count, frequency, switch and hide-until count, and where a card opens and
 * how that place is remembered across restarts. It also covers how the card settings popup checks
 * its entries, saves settings and logs debug events.
 */
#include "flow/rules/result_cards.hpp"

#include <gtest/gtest.h>

#include "flow/controller/app_controller.hpp"
#include "result_card_fakes.hpp"
#include "support/files.hpp"
#include "testing/state_seam.hpp"

namespace ks {
namespace {

using testing::CardFixture;
using Calls = std::vector<std::string>;

// Completes the given number of sentences and returns the session counts at which a card opened.
std::vector<long long> sentences_with_a_card(CardFixture& f, int sentences) {
  std::vector<long long> shown;
  for (int i = 0; i < sentences; ++i) {
    if (f.complete_sentence()) shown.push_back(f.app->state().session_count);
  }
  return shown;
}

TEST(ResultCardsDue, FollowTheFrequencyAndTheSwitch) {
  CardFixture f;
  auto& cards = f.start_cards();
  // The default frequency shows a card after every sentence. With frequency 5 and the count reset,
  // 16 sentences show cards at 5, 10 and 15 only.
  EXPECT_EQ(sentences_with_a_card(f, 3), (std::vector<long long>{1, 2, 3}));

  StateSeam::state(*f.app).session_count = 0;
  StateSeam::state(*f.app).result_card_frequency = 5;
  EXPECT_EQ(sentences_with_a_card(f, 16), (std::vector<long long>{5, 10, 15}));

  // With cards switched off, no sentence opens one and the due check itself answers false.
  StateSeam::state(*f.app).result_cards_enabled = false;
  EXPECT_EQ(sentences_with_a_card(f, 10), std::vector<long long>{});
  EXPECT_FALSE(cards.should_show_lesson_result_card());
}

TEST(ResultCardsDue, AFrequencyBelowOneIsRepairedAndSaved) {
  CardFixture f;
  auto& cards = f.start_cards();
  StateSeam::state(*f.app).session_count = 3;
  // The due check itself repairs a frequency of 0 to 1 and writes it to the settings file.
  StateSeam::state(*f.app).result_card_frequency = 0;
  EXPECT_TRUE(cards.should_show_lesson_result_card());
  EXPECT_EQ(f.app->state().result_card_frequency, 1);
  EXPECT_EQ(f.saved_settings()["result_card_frequency"], 1);
}

TEST(ResultCardShow, OpensWithTheCompletionsTextsCentredOverTheMainWindow) {
  CardFixture f;
  auto& cards = f.start_cards();
  // Centred over {50,40,1200,750}: x is 50+(1200-560)/2=370 and y is 40+(750-560)/2=135.
  f.cards_view.main = {50, 40, 1200, 750};
  StateSeam::state(*f.app).session_count = 1;
  cards.show_lesson_result_card(SessionStatistics{}, "low", "No errors", "Nice and even.", true, 0,
                                {"th", "he"});
  ASSERT_TRUE(f.cards_view.shown);
  EXPECT_EQ(f.cards_view.calls, Calls{"open card 560x560+370+135"});
  // An empty statistics record gives a plain 0 for WPM and duration, and the insight text is
  // passed through unchanged.
  EXPECT_EQ(f.cards_view.shown->lines[0], "WPM: 0");
  EXPECT_EQ(f.cards_view.shown->lines[3], "Duration: 0 seconds");
  EXPECT_EQ(f.cards_view.shown->takeaway,
            "Clean run. KeyStave is watching transitions like: th, he.");
  EXPECT_EQ(f.cards_view.shown->insight, "Nice and even.");
}

TEST(ResultCardShow, AnUnusableRememberedPlaceFallsBackToCentred) {
  CardFixture f;
  auto& cards = f.start_cards();
  // An unparsable remembered place gives a card centred over the default 1200x750 main window, at
  // 320 and 95. A parsable one, even with a far-edge offset, is returned as stored.
  StateSeam::state(*f.app).result_card_geometry = "x";
  EXPECT_EQ(cards.get_result_card_start_geometry(), "560x560+320+95");
  StateSeam::state(*f.app).result_card_geometry = "500x400+-3-4";
  EXPECT_EQ(cards.get_result_card_start_geometry(), "500x400+-3-4");
}

TEST(ResultCardPlace, AMovedCardReopensThereAlsoAfterARestart) {
  CardFixture f;
  auto& cards = f.start_cards();
  f.complete_sentence();
  // The count is put back to 1 so the next card is due under the default frequency of 1.
  StateSeam::state(*f.app).session_count = 1;
  cards.show_lesson_result_card(SessionStatistics{.wpm = 30.0}, "low", "", "", true, 4.0, {});
  f.cards_view.card = WindowArea{123, 45, 560, 580};  // the typist moved and stretched it
  // Closing reads the card's reported area, not the one it opened with, and saves it as geometry.
  cards.close_result_card_popup();
  EXPECT_EQ(f.cards_view.calls.back(), "destroy card");
  EXPECT_EQ(f.saved_settings()["result_card_geometry"], "560x580+123+45");

  // A second fixture started on the same folder reads the saved geometry and opens the card there.
  CardFixture restarted;
  restarted.start(f.dir.path());
  restarted.app->result_cards.attach_view(restarted.cards_view);
  StateSeam::state(*restarted.app).session_count = 1;
  restarted.app->result_cards.show_lesson_result_card(SessionStatistics{.wpm = 30.0}, "low", "", "",
                                                      true, 4.0, {});
  EXPECT_EQ(restarted.cards_view.calls, Calls{"open card 560x580+123+45"});
}

TEST(ResultCardButtons, TurningCardsOffRemembersThePlaceAndLogs) {
  CardFixture f;
  auto& cards = f.start_cards();
  StateSeam::state(*f.app).session_count = 4;
  cards.show_lesson_result_card(SessionStatistics{.wpm = 30.0}, "low", "", "", true, 4.0, {});
  f.cards_view.card = WindowArea{10, 20, 560, 560};
  // Turning cards off from the card saves the card's place along with the switch and logs an event
  // carrying the session count.
  cards.disable_result_cards_from_popup();
  EXPECT_FALSE(f.app->state().result_cards_enabled);
  EXPECT_EQ(f.view.cards_button, "Cards: Off");
  EXPECT_EQ(f.cards_view.calls.back(), "destroy card");
  const Json saved = f.saved_settings();
  EXPECT_EQ(saved["result_cards_enabled"], false);
  EXPECT_EQ(saved["result_card_geometry"], "560x560+10+20");
  const auto events = f.app->load_debug_events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back()["event_type"], "result_cards_disabled");
  EXPECT_EQ(dumps(events.back()["details"]), R"({"current_session_count": 4})");
}

TEST(ResultCardButtons, TheCardClosesEvenWhenTheSettingsCannotBeSaved) {
  CardFixture f;
  auto& cards = f.start_cards();
  StateSeam::state(*f.app).session_count = 1;
  cards.show_lesson_result_card(SessionStatistics{.wpm = 30.0}, "low", "", "", true, 4.0, {});
  // A folder sitting where the settings file should be makes the save throw FileError, yet the
  // card is still destroyed first.
  std::filesystem::create_directory(f.dir / "blocked");
  StateSeam::state(*f.app).settings_file = "blocked";
  EXPECT_THROW(cards.close_result_card_popup(), FileError);
  EXPECT_EQ(f.cards_view.calls.back(), "destroy card");
  EXPECT_FALSE(f.cards_view.card);
}

TEST(ResultCardSettings, OpenOverTheCardAfterRememberingItsPlace) {
  CardFixture f;
  auto& cards = f.start_cards();
  StateSeam::state(*f.app).result_card_frequency = 5;
  // With the card at {100,200,560,560}, the 460x560 settings popup sits at 100+(560-460)/2=150 and
  // 200+0=200, after the card's place is stored as geometry.
  f.cards_view.card = WindowArea{100, 200, 560, 560};
  cards.show_result_card_settings_popup();
  EXPECT_EQ(f.app->state().result_card_geometry, "560x560+100+200");
  EXPECT_EQ(f.cards_view.calls, Calls{"open settings 5 460x560+150+200"});
  f.cards_view.card.reset();  // the card is gone: centred over the main window instead
  // Without a card, it is centred over the default main window: (1200-460)/2=370 and
  // (750-560)/2=95.
  EXPECT_EQ(cards.get_child_popup_geometry(460, 560), "460x560+370+95");
}

TEST(ResultCardSettings, HidingForTenFromTheThirdSentenceSkipsFourToThirteen) {
  CardFixture f;
  auto& cards = f.start_cards();
  // Two sentences plus one more bring the count to 3 with a card open; the hide count is taken
  // from there.
  sentences_with_a_card(f, 2);
  ++StateSeam::state(*f.app).session_count;
  cards.show_lesson_result_card(SessionStatistics{.wpm = 30.0}, "low", "", "", true, 4.0, {});
  cards.show_result_card_settings_popup();
  // The frequency entry is trimmed before parsing. Hiding 10 from session 3 sets the skip to
  // 3+10=13, logs the snooze before the settings update, and closes the popup.
  EXPECT_TRUE(cards.apply_result_card_settings(" 1 ", "10"));
  EXPECT_EQ(f.cards_view.calls.back(), "close settings");
  EXPECT_EQ(f.app->state().result_cards_skip_until_session, 13);
  const auto events = f.app->load_debug_events();
  ASSERT_GE(events.size(), 2u);
  const Json& snoozed = events[events.size() - 2];
  EXPECT_EQ(snoozed["event_type"], "result_card_snoozed");
  EXPECT_EQ(dumps(snoozed["details"]),
            R"({"lesson_count": 10, "current_session_count": 3, "skip_until_session": 13, )"
            R"("source": "card_settings_popup"})");
  EXPECT_EQ(events.back()["event_type"], "result_card_settings_updated");
  EXPECT_EQ(dumps(events.back()["details"]),
            R"({"result_card_frequency": 1, "result_cards_skip_until_session": 13})");
  EXPECT_EQ(f.saved_settings()["result_cards_skip_until_session"], 13);
  cards.close_result_card_popup();

  // The next 11 sentences are counts 4 to 14. Counts 4 to 13 are skipped, so only 14 gets a card.
  EXPECT_EQ(sentences_with_a_card(f, 11), std::vector<long long>{14});
}

TEST(ResultCardSettings, SavingAlwaysTurnsCardsOnAndAnEmptyHideKeepsTheSkip) {
  CardFixture f;
  auto& cards = f.start_cards();
  StateSeam::state(*f.app).result_cards_enabled = false;
  StateSeam::state(*f.app).result_cards_skip_until_session = 7;
  // A leading '+' is accepted, a blank hide keeps the earlier skip of 7, cards are switched on,
  // and only the settings update is logged.
  EXPECT_TRUE(cards.apply_result_card_settings("+3", "   "));
  EXPECT_TRUE(f.app->state().result_cards_enabled);
  EXPECT_EQ(f.view.cards_button, "Cards: On");
  const Json saved = f.saved_settings();
  EXPECT_EQ(saved["result_cards_enabled"], true);
  EXPECT_EQ(saved["result_card_frequency"], 3);
  EXPECT_EQ(saved["result_cards_skip_until_session"], 7);
  EXPECT_EQ(f.event_types(), (Calls{"result_card_settings_updated"}));
}

TEST(ResultCardSettings, RefusedEntriesSaveNothingAndKeepThePopupOpen) {
  struct Case {
    const char* frequency;
    const char* hide;
    const char* message;
    long long frequency_after;
  };
  const char* not_whole =
      "info Card Settings | please enter a whole number for how often result cards should "
      "appear.";
  const char* below_one = "info Card Settings | Result cards must show at least every 1 lesson.";
  for (const Case& c : {
           // A refused frequency changes nothing in memory. A refused hide entry leaves frequency
           // 4 and cards on in memory. In every case, the settings file and debug log stay
           // untouched and the popup gets exactly one message.
           Case{"0", "", below_one, 2},
           Case{"-2", "", below_one, 2},
           Case{"", "", not_whole, 2},
           Case{"2.5", "", not_whole, 2},
           Case{"+-3", "", not_whole, 2},
           Case{"99999999999999999999", "", not_whole, 2},
           Case{"4", "soon",
                "info Card Settings | Please enter a whole number for the temporary "
                "hide option.",
                4},
           Case{"4", "0", "info card Settings | Temporary hide must be greater than zero.", 4},
           Case{"4", "-1", "info card Settings | Temporary hide must be greater than zero.", 4},
       }) {
    CardFixture f;
    auto& cards = f.start_cards();
    StateSeam::state(*f.app).result_card_frequency = 2;
    StateSeam::state(*f.app).result_cards_enabled = false;
    const std::string before = f.dir.read(SETTINGS_FILE);
    EXPECT_FALSE(cards.apply_result_card_settings(c.frequency, c.hide));
    EXPECT_EQ(f.cards_view.calls, Calls{c.message}) << c.frequency << " / " << c.hide;
    // A refused hide entry comes after the new frequency took effect in memory.
    EXPECT_EQ(f.app->state().result_card_frequency, c.frequency_after);
    EXPECT_EQ(f.app->state().result_cards_enabled, c.frequency_after == 4);
    EXPECT_EQ(f.dir.read(SETTINGS_FILE), before);
    EXPECT_EQ(f.event_types(), Calls{});
  }
}

TEST(ResultCardPanelButton, TurningOnClearsHidingAndEachTurnIsShownAndSaved) {
  CardFixture f;
  auto& cards = f.start_cards();
  StateSeam::state(*f.app).result_cards_enabled = false;
  StateSeam::state(*f.app).result_cards_skip_until_session = 20;
  // Turning cards on clears the hide-until count to 0, while turning them off below leaves a count
  // of 9 in place.
  cards.toggle_result_cards_from_coach();
  EXPECT_TRUE(f.app->state().result_cards_enabled);
  EXPECT_EQ(f.app->state().result_cards_skip_until_session, 0);
  EXPECT_EQ(f.view.coach[CoachLine::status], "Lesson result cards are on.");
  EXPECT_EQ(f.view.cards_button, "Cards: On");
  EXPECT_EQ(f.saved_settings()["result_cards_skip_until_session"], 0);

  StateSeam::state(*f.app).result_cards_skip_until_session = 9;
  cards.toggle_result_cards_from_coach();
  EXPECT_FALSE(f.app->state().result_cards_enabled);
  EXPECT_EQ(f.app->state().result_cards_skip_until_session, 9);
  EXPECT_EQ(f.view.coach[CoachLine::status], "Lesson result cards are off.");
  EXPECT_EQ(f.view.cards_button, "Cards: Off");
  EXPECT_EQ(f.saved_settings()["result_cards_enabled"], false);
}

}  // namespace
}  // namespace ks
