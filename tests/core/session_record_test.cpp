/*
 * Checks that build_session_record, given only a timestamp and a user, still emits all seventeen
 * keys in a fixed order, with a duration that dumps as integer 0 and a null decision receipt.
 */
#include "core/session_record.hpp"

#include <gtest/gtest.h>

namespace ks {
namespace {

TEST(SessionRecord, BuiltInFileKeyOrder) {
  SessionRecordParts parts;
  parts.timestamp = 1.5;
  parts.user = "Guest";
  const Json record = build_session_record(parts);
  std::vector<std::string> keys;
  // items() yields keys in insertion order, so the comparison checks the order in which the record
  // is built.
  for (const auto& [k, v] : record.items()) keys.push_back(k);
  EXPECT_EQ(keys,
            (std::vector<std::string>{
                "timestamp", "user", "target_text", "final_typed_text", "completed_clean",
                "error_summary", "error_pressure", "error_events", "session_duration",
                "session_quality", "lesson_decision_receipt", "pattern_summary", "pattern_history",
                "pattern_candidates", "keystrokes", "digraphs", "session_signals"}));
  EXPECT_EQ(dumps(record["session_duration"]), "0");
  EXPECT_TRUE(record["lesson_decision_receipt"].is_null());
}

}  // namespace
}  // namespace ks
