/*
 * Checks short_status_for_panel, which turns a coach message into the short line shown in the
 * panel, against a table of messages and the results expected for them.
 */
#include "flow/texts/coach_status.hpp"

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(ShortStatusForPanel, RulesInOrder) {
  // Only the last non-empty line is looked at, trimmed, so "baseline" on an earlier line is
  // ignored. An unmatched message of 34 characters is kept as is, while a longer unmatched one
  // becomes "Reviewing practice."; the escaped multi-byte message also comes back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"Observing your baseline now, steady please", "Observing baseline."},
      {"Checking your rhythm", "Preparing next step."},
      {"You are already doing well", "Ready to begin."},
      {"Sound feedback is on.", "Sound is on."},
      {"Sound feedback is off.", "Sound is off."},
      {"You are slowing down a bit", "Rhythm slowed."},
      {"Steady rhythm.", "Watching rhythm."},
      {"Steady and smooth", "Watching rhythm."},
      {"Nice!", "Good rhythm."},
      {"Good rhythm.", "Good rhythm."},
      {"'th' transitions are stabilizing.", "Reviewing transitions."},
      {"You are improving", "Progress detected."},
      {"Rhythm slowed", "Rhythm changed."},
      {"Now working on th", "Choosing focus."},
      {"Rhythm shifted.", "Rhythm shifted."},
      {"A message that matches no rule but is long", "Reviewing practice."},
      {"Exactly thirty-four characters...!", "Exactly thirty-four characters...!"},
      {"First line mentions baseline\n  Rhythm shifted.  ", "Rhythm shifted."},
      {"Two lines\nending in a break\n", "ending in a break"},
      {"\xc3\x89t\xc3\xa9 \xc3\xa0 la plage, tr\xc3\xa8s agr\xc3\xa9"
       "able!!",
       "\xc3\x89t\xc3\xa9 \xc3\xa0 la plage, tr\xc3\xa8s agr\xc3\xa9"
       "able!!"},
  };
  // Each failure prints its message so the failing case can be found.
  for (const auto& [message, expected] : cases) {
    EXPECT_EQ(short_status_for_panel(message), expected) << message;
  }
}

}  // namespace
}  // namespace ks
