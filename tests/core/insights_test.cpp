/*
 * Tests generate_insight with a scripted random source, a slowest-transition list and a keystroke
 * log of event types and flight times. The cases show that an empty slowest list gives an empty
 * insight, that slow spaces are checked before punctuation, and that a class is slow only when
 * strictly above 1.2 times the all-key mean. Otherwise the message depends on the letter case of
 * the top pair.
 */
#include "core/insights.hpp"

#include <gtest/gtest.h>

#include "testing/scripted_random.hpp"

namespace ks {
namespace {

Json key(const char* type, Json flight) {
  return {{"event_type", type}, {"key", "x"}, {"flight_time", flight}};
}

// A one-entry slowest list whose top pair is `pair`.
std::vector<SlowTransition> slowest_top(const char* pair) { return {{pair, 0.4, 1}}; }

TEST(Insight, EmptySlowestListGivesNoInsight) {
  ScriptedRandom random;
  EXPECT_EQ(generate_insight({}, Json::array({key("SPACE", 2.0)}), random), "");
}

TEST(Insight, SlowSpacesComeFirstThenPunctuation) {
  ScriptedRandom random;
  random.indices = {2, 1};
  // All-key mean 0.3; spaces 0.4 > 0.36, punctuation 0.4 > 0.36.
  const Json both = Json::array({key("CHARACTER", 0.2), key("CHARACTER", 0.2), key("SPACE", 0.4),
                                 key("PUNCTUATION", 0.4), key("CHARACTER", nullptr)});
  EXPECT_EQ(generate_insight(slowest_top("cD"), both, random),
            "Focus on steady spacing between words.");
  const Json punctuation_only =
      Json::array({key("CHARACTER", 0.2), key("CHARACTER", 0.2), key("PUNCTUATION", 0.5)});
  EXPECT_EQ(generate_insight(slowest_top("cD"), punctuation_only, random),
            "Punctuation timing can feel tricky - keep it steady.");
}

TEST(Insight, SpacesAtTheThresholdAreNotSlow) {
  ScriptedRandom random;
  // All-key mean 0.25; spaces 0.3 is not above 1.2 x 0.25.
  const Json log = Json::array({key("CHARACTER", 0.2), key("CHARACTER", 0.25), key("SPACE", 0.3)});
  // With neither spaces nor punctuation slow, the message names the top pair.
  EXPECT_EQ(generate_insight(slowest_top("th"), log, random), "Let's smooth out 'th' transitions.");
}

TEST(Insight, LowerThenUpperPairBlamesCapitalsOtherwiseThePattern) {
  ScriptedRandom random;
  random.indices = {3};
  // An empty log leaves only the pair: lower then upper ('cD') gives the capitals message, upper
  // then lower ('Th') a message naming the pattern.
  EXPECT_EQ(generate_insight(slowest_top("cD"), Json::array(), random),
            "Capital letters may be slowing you down slightly.");
  EXPECT_EQ(generate_insight(slowest_top("Th"), Json::array(), random),
            "Working on 'Th' for better typing flow.");
}

}  // namespace
}  // namespace ks
