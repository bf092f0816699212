/*
 * Checks build_adaptive_lesson_pool and get_adaptive_lesson against a small fixture library. The
 * fixture holds four items, two fallback sentences, and digraph sentences and words. The pool
 * concatenates texts from each source: items of the requested difficulty, items holding the
 * target, target sentences and words, sentences built from the slowest digraph's words, that
 * digraph's sentences, and flow sentences. Each source is repeated a number of times set by the
 * mode weights that mode_weights derives from the scores. ScriptedRandom fixes every sampled order
 * and index, so the expected pools are exact.
 */
#include "engine/adaptive_lesson.hpp"

#include <gtest/gtest.h>

#include "testing/scripted_random.hpp"

namespace ks {
namespace {

Json item(const char* text, const char* difficulty) {
  return {{"text", text},
          {"tags", Json::array({"general"})},
          {"difficulty", difficulty},
          {"has_punctuation", true},
          {"has_capitals", true}};
}

std::vector<SlowTransition> slowest_of(const std::vector<std::string>& pairs) {
  std::vector<SlowTransition> list;
  for (const auto& p : pairs) list.push_back({p, 0.3, 1});
  return list;
}

Json scores(double movement, double pattern, double flow) {
  return {{"movement_focus", movement}, {"pattern_focus", pattern}, {"flow_focus", flow}};
}

using Texts = std::vector<std::string>;

Texts times(const Texts& list, int n) {
  Texts out;
  for (int i = 0; i < n; ++i) out.insert(out.end(), list.begin(), list.end());
  return out;
}

Texts operator+(Texts a, const Texts& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct PoolFixture : ::testing::Test {
  LessonLibrary library;
  std::vector<std::string> recent;
  ScriptedRandom random;
  // The choosers share the fixture's library, recent list and random source, so the tests can
  // script them and inspect them after each call.
  LessonChoosers choosers{library, recent, random};
  RecordingEventLog log;

  PoolFixture() {
    library.lesson_items = Json::array({item("Bath time.", "easy"), item("Dogs run.", "easy"),
                                        item("Other paths.", "hard"), item("Quiet.", "hard")});
    library.sentences = {"Fallback one.", "Fallback two."};
    library.digraph_sentences = {{"th", {"Think then."}}, {"mp", {"Jump up.", "Lamp on."}}};
    library.digraph_words = {{"mp", {"jump", "lamp", "camp"}}, {"az", {"jazz", "haze"}}};
  }

  Texts pool(const std::vector<SlowTransition>& slowest, const Json& mode_scores,
             std::optional<std::string> target, const std::string& difficulty) {
    const AdaptiveLessonRequest request{slowest,       "flow_focus", mode_scores,
                                        "period_only", target,       difficulty};
    // mode_weights yields an optional, which is dereferenced here; the tests that call pool pass
    // only scores for which it has a value.
    return build_adaptive_lesson_pool(choosers, request, *mode_weights(mode_scores));
  }
};

TEST_F(PoolFixture, BlendsEveryPartInOrderWithItsMultiplicity) {
  random.samples = {{2, 0, 1}};
  random.indices = {2};  // shape 3
  const Texts built = {"Camp jump lamp can help improve your typing flow."};
  const Texts got = pool(slowest_of({"MP", "xy"}), scores(1.0, 2.0, 2.0), "th", "easy");
  // "MP" still reaches the "mp" words and sentences, while "xy" adds nothing. The samples 2, 0, 1
  // order the words camp, jump, lamp.
  const Texts expected = times({"Bath time."}, 3) + times({"Dogs run."}, 3) +
                         times({"Bath time."}, 5) + times({"Other paths."}, 5) +
                         times({"Think then."}, 5) + times(built, 2) +
                         times({"Jump up.", "Lamp on."}, 2) + times(FLOW_SENTENCES, 2);
  EXPECT_EQ(got, expected);
}

TEST_F(PoolFixture, ItemOfTheDifficultyHoldingTheTargetStandsEightTimes) {
  const Texts got = pool({}, scores(0, 0, 1), "th", "easy");
  // "Bath time." is both easy and holds "th", so it counts 3 times for the difficulty and 5 times
  // for the target, 8 in all.
  EXPECT_EQ(std::count(got.begin(), got.end(), "Bath time."), 8);
}

TEST_F(PoolFixture, StrongMovementWeightGivesEightBuiltSentencesAndNothingElse) {
  // With movement weighted this strongly, only the built sentence remains, repeated 8 times.
  const Texts got = pool(slowest_of({"mp"}), scores(0.857, 0.082, 0.061), std::nullopt, "medium");
  ASSERT_EQ(got.size(), 8u);
  EXPECT_EQ(got, times({got[0]}, 8));
  EXPECT_NE(got[0].find("jump lamp camp"), std::string::npos) << got[0];
}

TEST_F(PoolFixture, WeakMovementWeightStillAddsTheBuiltSentenceOnce) {
  const Texts got = pool(slowest_of({"mp"}), scores(0.05, 0.1, 0.85), std::nullopt, "medium");
  EXPECT_EQ(got.size(), 1u + 0u + 4 * 4u);
}

TEST_F(PoolFixture, TargetWordsBecomeOneWordTexts) {
  const Texts got = pool({}, scores(0, 0, 1), "az", "none");
  // Difficulty "none" adds no items, and each word of the "az" target becomes its own one-word
  // text.
  EXPECT_EQ(got, times({"jazz", "haze"}, 5) + times(FLOW_SENTENCES, 5));
}

TEST_F(PoolFixture, UpperCaseTargetMissesTheExactLookupsButTheGateFindsIt) {
  const Texts got = pool({}, scores(0, 0, 1), "Th", "none");
  // The pool lookups are case-exact, so the "Th" target adds nothing and only flow sentences
  // remain.
  EXPECT_EQ(got, times(FLOW_SENTENCES, 5));
  random.rolls = {0.5};
  const AdaptiveLessonRequest request{{},   "flow_focus", scores(0, 0, 1), "period_only",
                                      "Th", "none"};
  EXPECT_EQ(get_adaptive_lesson(choosers, log, request), "The sun rises over quiet hills.");
  ASSERT_EQ(log.events.size(), 1u);
  // Although the pool holds only flow sentences, get_adaptive_lesson logs a single event whose
  // target_text_count is 15.
  EXPECT_EQ(log.events[0].details["target_text_count"], 15);  // not the last flow sentence
}

TEST_F(PoolFixture, NoUsableScoresGiveTheGeneralLesson) {
  // Null, all-zero and empty scores each fall back to the general lesson: index 1 gives "Dogs
  // run.", and no event is logged.
  for (const Json& s : {Json(nullptr), scores(0, 0, 0), Json::object()}) {
    random.indices = {1};
    const AdaptiveLessonRequest request{slowest_of({"mp"}), "flow_focus", s, "period_only",
                                        std::nullopt};
    EXPECT_EQ(get_adaptive_lesson(choosers, log, request), "Dogs run.");
    // Clears recent so that one round's pick cannot affect the next.
    recent.clear();
  }
  EXPECT_TRUE(log.events.empty());
}

}  // namespace
}  // namespace ks
