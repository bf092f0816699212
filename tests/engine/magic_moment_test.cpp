/*
 * Tests find_candidate_magic_moment, which looks for the best candidate that clears every
 * threshold and has enough saved sessions since the last moment, then rolls for rarity. A shown
 * moment returns its line and a stats update, appends the pattern to the recent list and logs one
 * event. A failed roll records none of these.
 */
#include "engine/magic_moment.hpp"

#include <gtest/gtest.h>

#include "testing/scripted_random.hpp"

namespace ks {
namespace {

// A candidate just at every magic-moment threshold.
Json candidate(const std::string& id) {
  return {{"pattern_id", id},
          {"pattern_type", "trigraph"},
          {"candidate_type", "watch_pattern"},
          {"priority_score", 5.5},
          {"history_confidence", "high"},
          {"uncertainty", "low"},
          {"total_effective_sample_count", 10},
          {"recent_session_count", 2},
          {"long_term_session_count", 0}};
}

// Wraps the entries in the model-version envelope the finder reads.
Json candidates_of(std::vector<Json> entries) {
  Json list = Json::array();
  for (auto& e : entries) list.push_back(e);
  return {{"model_version", "pattern_candidates_v1"}, {"candidates", list}};
}

struct MagicFixture : ::testing::Test {
  std::vector<std::string> recent;
  ScriptedRandom random;
  RecordingEventLog log;
  // Starts empty, so there is no last-moment session count.
  Json stats = Json::object();

  MagicMoment find(const Json& candidates, long long saved_sessions) {
    // The timestamp is fixed so it can be checked in the stats update.
    return find_candidate_magic_moment({candidates, saved_sessions, stats, 1700000123.5}, recent,
                                       random, log);
  }
};

TEST_F(MagicFixture, ShownMomentReturnsTheLineTheStatsAndTheEvent) {
  // A roll of 0.25 passes while 0.2501 fails, so the bound is inclusive.
  random.rolls = {0.25};
  const auto moment = find(candidates_of({candidate(" The")}), 0);  // -999 when never shown
  // The pattern id is quoted exactly, leading blank included.
  EXPECT_EQ(moment.line,
            "KeyStave keeps noticing a small pause around \" The\". Quietly working that into "
            "practice.");
  EXPECT_EQ(dumps(moment.stats_update),
            R"({"last_magic_moment_session_count": 0, "last_magic_moment_pattern": " The", )"
            R"("last_magic_moment_time": 1700000123.5})");
  EXPECT_EQ(recent, (std::vector<std::string>{" The"}));
  ASSERT_EQ(log.events.size(), 1u);
  EXPECT_EQ(log.events[0].type, "magic_moment_shown");
  // The source is the candidates' model version, followed by the candidate's fields and the roll.
  EXPECT_EQ(dumps(log.events[0].details),
            R"({"source": "pattern_candidates_v1", "pattern_id": " The", )"
            R"("pattern_type": "trigraph", "candidate_type": "watch_pattern", )"
            R"("priority_score": 5.5, "history_confidence": "high", "uncertainty": "low", )"
            R"("total_effective_sample_count": 10, "rarity_roll": 0.25})");
}

TEST_F(MagicFixture, SpacingCountsSavedSessionsSinceTheLastMoment) {
  // The last moment was at session 6. At 15 the finder is one short and draws nothing; at 16, ten
  // sessions later, it passes.
  stats = {{"completed_characters", 40}, {"last_magic_moment_session_count", 6}};
  const Json c = candidates_of({candidate("th")});
  EXPECT_FALSE(find(c, 15).line);
  EXPECT_EQ(random.draws, 0);
  random.rolls = {0.1};
  const auto moment = find(c, 16);
  ASSERT_TRUE(moment.line);
  // apply_stats_update keeps the existing keys and adds or overwrites the update's keys.
  apply_stats_update(stats, moment.stats_update);
  EXPECT_EQ(dumps(stats),
            R"({"completed_characters": 40, "last_magic_moment_session_count": 16, )"
            R"("last_magic_moment_pattern": "th", "last_magic_moment_time": 1700000123.5})");
}

TEST_F(MagicFixture, AFailedRarityRollRecordsNothing) {
  random.rolls = {0.2501};
  const auto moment = find(candidates_of({candidate("th")}), 30);
  EXPECT_FALSE(moment.line);
  EXPECT_TRUE(moment.stats_update.empty());
  EXPECT_TRUE(recent.empty());
  EXPECT_TRUE(log.events.empty());
}

TEST_F(MagicFixture, EachFailedConditionMakesACandidateIneligible) {
  // Each row breaks one threshold on an otherwise passing candidate: an empty or null id, the type
  // pattern, low confidence, unknown uncertainty, a priority just under 5.5, nine samples or one
  // recent session.
  const std::vector<std::pair<const char*, Json>> breaks = {
      {"pattern_id", ""},
      {"pattern_id", nullptr},
      {"pattern_type", "pattern"},
      {"history_confidence", "low"},
      {"uncertainty", "unknown"},
      {"priority_score", 5.499},
      {"total_effective_sample_count", 9},
      {"recent_session_count", 1},
  };
  for (const auto& [key, value] : breaks) {
    Json c = candidate("th");
    c[key] = value;
    EXPECT_FALSE(find(candidates_of({c}), 30).line) << key;
  }
  // A pattern already among recent moments is skipped too, and no roll is made while nothing is
  // eligible.
  recent = {"th"};
  EXPECT_FALSE(find(candidates_of({candidate("th")}), 30).line);
  EXPECT_EQ(random.draws, 0);
}

TEST_F(MagicFixture, BestByPriorityThenSamplesWithTiesToTheFirst) {
  // Higher priority wins, then more samples. d copies c exactly, so the tie keeps the earlier c.
  Json a = candidate("aa"), b = candidate("bb"), c = candidate("cc"), d = candidate("dd");
  a["priority_score"] = 6.0;
  b["priority_score"] = 7.0;
  c["priority_score"] = 7.0;
  c["total_effective_sample_count"] = 12;
  d = c;
  d["pattern_id"] = "dd";
  random.rolls = {0.0};
  EXPECT_EQ(find(candidates_of({a, b, c, d}), 30).stats_update["last_magic_moment_pattern"], "cc");
}

TEST_F(MagicFixture, RecentMomentsKeepTheNewestFive) {
  // Recent moments keep five entries, dropping the oldest.
  recent = {"aa", "bb", "cc", "dd", "ee"};
  random.rolls = {0.0};
  ASSERT_TRUE(find(candidates_of({candidate("ff")}), 30).line);
  EXPECT_EQ(recent, (std::vector<std::string>{"bb", "cc", "dd", "ee", "ff"}));
}

}  // namespace
}  // namespace ks
