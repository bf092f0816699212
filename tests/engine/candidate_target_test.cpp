/*
 * Checks choose_target_pattern_from_candidates, which may replace a fallback target with a
 * candidate from a pattern_candidates_v1 document. It does so only for an eligible candidate and
 * only when the roll is at or below an override chance, which is 0.45 with a fallback and 0.85
 * without. When the override happens, it lowercases and trims the pattern id, appends it to recent
 * and logs one event describing the decision. With no candidates or no eligible one, nothing is
 * drawn and nothing is logged.
 */
#include "engine/candidate_target.hpp"

#include <gtest/gtest.h>

#include "engine/fallback_target.hpp"
#include "testing/scripted_random.hpp"

namespace ks {
namespace {

// A candidate just at every targeting threshold.
Json candidate(const std::string& id) {
  return {{"pattern_id", id},
          {"pattern_type", "digraph"},
          {"candidate_type", "recurring_slow_pattern"},
          {"priority_score", 5.0},
          {"history_confidence", "medium"},
          {"uncertainty", "medium"},
          {"total_effective_sample_count", 8},
          {"recent_session_count", 0},
          {"long_term_session_count", 2},
          {"reason_codes", Json::array({"usable_long_term_samples"})}};
}

// Wraps the entries in the model document, with its version and a count equal to the list size.
Json candidates_of(std::vector<Json> entries) {
  Json list = Json::array();
  for (auto& e : entries) list.push_back(e);
  return {{"model_version", "pattern_candidates_v1"},
          {"candidate_count", list.size()},
          {"candidates", list}};
}

struct OverrideFixture : ::testing::Test {
  std::vector<std::string> recent;
  ScriptedRandom random;
  RecordingEventLog log;

  // Passes the fixture's recent list, random source and log, so the tests can inspect draws, picks
  // and events afterwards.
  std::optional<std::string> choose(const Json& candidates,
                                    const std::optional<std::string>& fallback) {
    return choose_target_pattern_from_candidates(candidates, fallback, recent, random, log);
  }
};

TEST_F(OverrideFixture, MissingOrEmptyCandidatesKeepTheFallbackWithoutARoll) {
  // Null, an array, an empty object and an empty candidate list all keep the fallback without
  // drawing or logging.
  for (const Json& c : {Json(nullptr), Json::array(), Json::object(), candidates_of({})}) {
    EXPECT_EQ(choose(c, "th"), "th");
  }
  EXPECT_EQ(random.draws, 0);
  EXPECT_TRUE(log.events.empty());
}

TEST_F(OverrideFixture, EachFailedConditionMakesACandidateIneligible) {
  // Each pair breaks one condition while the rest stay at threshold. Rejected are ids of the wrong
  // length, with a digit, or not a string; a type other than digraph; a watch pattern; low
  // confidence; high, unknown or missing uncertainty; a priority below 5 or given as a string;
  // fewer than 8 samples; and fewer than 2 long-term sessions.
  const std::vector<std::pair<const char*, Json>> breaks = {
      {"pattern_id", "t"},
      {"pattern_id", "thxy"},
      {"pattern_id", "t1"},
      {"pattern_id", 12},
      {"pattern_type", "pattern"},
      {"candidate_type", "watch_pattern"},
      {"history_confidence", "low"},
      {"uncertainty", "high"},
      {"uncertainty", "unknown"},
      {"uncertainty", nullptr},
      {"priority_score", 4.999},
      {"priority_score", "9"},
      {"total_effective_sample_count", 7.9},
      {"long_term_session_count", 1},
  };
  for (const auto& [key, value] : breaks) {
    Json c = candidate("qz");
    // A null value stands for removing the key, so the missing-uncertainty case is covered.
    if (key == std::string("uncertainty") && value.is_null()) {
      c.erase("uncertainty");
    } else {
      c[key] = value;
    }
    EXPECT_EQ(choose(candidates_of({c}), "th"), "th") << key << " = " << value.dump();
  }
  EXPECT_EQ(random.draws, 0);
  EXPECT_TRUE(recent.empty());
}

TEST_F(OverrideFixture, ACandidateAtTheThresholdsOverridesAndIsLoggedInOrder) {
  Json c = candidate(" QZ ");
  // " QZ " comes back as "qz". A roll equal to the chance overrides, so the comparison is roll at
  // or below chance.
  random.rolls = {0.45};  // equal to the chance still overrides
  EXPECT_EQ(choose(candidates_of({c}), "th"), "qz");
  EXPECT_EQ(recent, (std::vector<std::string>{"qz"}));
  ASSERT_EQ(log.events.size(), 1u);
  EXPECT_EQ(log.events[0].type, "candidate_target_selected");
  EXPECT_EQ(dumps(log.events[0].details),
            R"({"source": "pattern_candidates_v1", "selected_pattern": "qz", )"
            R"("fallback_target": "th", "override_roll": 0.45, "override_chance": 0.45, )"
            R"("selection_score": 5.0, "candidate_type": "recurring_slow_pattern", )"
            R"("priority_score": 5.0, "history_confidence": "medium", "uncertainty": "medium", )"
            R"("total_effective_sample_count": 8, "recent_session_count": 0, )"
            R"("long_term_session_count": 2})");
}

TEST_F(OverrideFixture, TheRollDecidesAgainstTheChanceForTheFallback) {
  const Json c = candidates_of({candidate("qz")});
  // With the "th" fallback, the chance is 0.45 and 0.4501 keeps the fallback. Without a fallback,
  // the chance is 0.85: 0.85 picks "qz" and 0.8501 leaves no target.
  random.rolls = {0.4501, 0.85, 0.8501};
  EXPECT_EQ(choose(c, "th"), "th");
  EXPECT_EQ(choose(c, std::nullopt), "qz");
  recent.clear();
  EXPECT_EQ(choose(c, std::nullopt), std::nullopt);
  // The first call kept its fallback and logged nothing, so event 0 belongs to the second call,
  // which had no fallback.
  EXPECT_EQ(dumps(log.events.at(0).details["override_chance"]), "0.85");
  EXPECT_TRUE(log.events.at(0).details["fallback_target"].is_null());
}

TEST_F(OverrideFixture, TheSelectionScoreAddsBonusesAndTiesGoToTheFirst) {
  Json plain = candidate("ab");
  plain["priority_score"] = 6.4;
  Json slowdown = candidate("cd");
  // The trailing comments trace the score: a current slowdown adds 0.75, high confidence adds 0.5
  // and low uncertainty adds 0.25, beating 6.4. The twin ties at 6.5 and loses to the earlier
  // "cd".
  slowdown["candidate_type"] = "current_slowdown_pattern";  // 5.75
  slowdown["history_confidence"] = "high";                  // 6.25
  slowdown["uncertainty"] = "low";                          // 6.5
  Json twin = slowdown;
  twin["pattern_id"] = "ef";
  EXPECT_EQ(choose(candidates_of({plain, slowdown, twin}), "th"), "cd");
  EXPECT_EQ(log.events.at(0).details["selection_score"], 6.5);
}

TEST_F(OverrideFixture, ACandidateEqualToTheFallbackIsNeverChosen) {
  const std::vector<SlowTransition> slowest = {{"th", 0.4, 2}};
  const std::vector<std::string> none;
  // choose_target_digraph picks "th" from the slowest list and also appends it to recent, as the
  // final check shows.
  const auto fallback = choose_target_digraph({slowest, none, none, none}, {}, recent, random);
  ASSERT_EQ(fallback, "th");
  Json strongest = candidate("th");
  strongest["priority_score"] = 9.0;
  random.rolls = {0.0, 0.0};
  // A candidate equal to the fallback is skipped even with a roll of 0, and no event is logged.
  // Beside it, "qz" wins despite its lower priority.
  EXPECT_EQ(choose(candidates_of({strongest}), fallback), "th");
  EXPECT_TRUE(log.events.empty());
  EXPECT_EQ(choose(candidates_of({strongest, candidate("qz")}), fallback), "qz");
  EXPECT_EQ(recent, (std::vector<std::string>{"th", "qz"}));
}

}  // namespace
}  // namespace ks
