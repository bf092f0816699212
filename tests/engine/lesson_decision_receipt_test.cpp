/*
 * Tests build_lesson_decision_receipt, which turns a LessonDecision and a clock reading into a
 * JSON receipt. The receipt holds the lesson texts, the mode with rounded scores, both targets,
 * whether candidate targeting was used or agreed with the fallback, and whether the next text
 * contains the final target. It also summarises the matching candidate. The fixture pins the clock
 * and the time zone so the readable timestamp is fixed.
 */
#include "engine/lesson_decision_receipt.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace ks {
namespace {

Json candidate(const char* id, double priority) {
  return {{"pattern_id", id},
          {"pattern_type", "digraph"},
          {"candidate_type", "current_slowdown_pattern"},
          {"priority_score", priority},
          {"history_confidence", "medium"},
          {"uncertainty", "medium"},
          {"current_vs_recent_trend", "slower_than_recent"},
          {"total_effective_sample_count", 19},
          {"recent_session_count", 8},
          {"long_term_session_count", 8},
          {"reason_codes", Json::array({"usable_recent_samples"})}};
}

// Candidate ids are trimmed and lower-cased for the top list, and the non-object entry and the
// empty id are left out. candidate_count is copied from its field, 3, even though the list holds
// four entries.
const Json CANDIDATES = {{"model_version", "pattern_candidates_v1"},
                         {"candidate_count", 3},
                         {"candidates", Json::array({candidate(" QZ", 10.833), 7,
                                                     candidate("th", 6.0), candidate("", 5.0)})}};
const Json QUALITY = {{"quality", "usable"}, {"primary_adaptation_usable", true}};

struct ReceiptFixture : ::testing::Test {
  FakeClock clock{1700000123.25};
  ReceiptFixture() {
    // The readable time is formatted in local time, so TZ must be set to UTC and tzset must run
    // before any receipt is built.
    setenv("TZ", "UTC", 1);
    tzset();
  }
  Json receipt(std::optional<std::string> fallback, std::optional<std::string> final_target,
               const Json& candidates = CANDIDATES) {
    // Only the two targets and the candidates vary. The next text contains th but not qz.
    const LessonDecision d{"Done text.", "The next path.", "pattern_focus", Json::object(),
                           "medium",     "period_only",    fallback,        final_target,
                           candidates,   QUALITY};
    return build_lesson_decision_receipt(d, clock);
  }
};

TEST_F(ReceiptFixture, OverrideReceiptHasEveryFieldInOrder) {
  const LessonDecision d{"Done text.",
                         "Quiz the quartz.",
                         "pattern_focus",
                         {{"movement_focus", 0.123456}, {"pattern_focus", 2}, {"flow_focus", "x"}},
                         "hard",
                         "period_only",
                         "th",
                         "qz",
                         CANDIDATES,
                         QUALITY};
  // Numeric mode scores round to four places (0.123456 becomes 0.1235), and other values pass
  // through unchanged. A final target that differs from the fallback counts as used but not
  // agreed. qz is not found in the text once case, blanks and punctuation are dropped. The summary
  // leaves out pattern_type and current_vs_recent_trend.
  EXPECT_EQ(dumps(build_lesson_decision_receipt(d, clock)),
            R"({"model_version": "lesson_decision_v1", )"
            R"("target_coverage_gate_version": "target_coverage_gate_v1", )"
            R"("created_at": 1700000123.25, "created_readable": "2023-11-14 22:15:23", )"
            R"("source_completed_lesson_text": "Done text.", )"
            R"("next_lesson_text": "Quiz the quartz.", "lesson_mode": "pattern_focus", )"
            R"("mode_scores": {"movement_focus": 0.1235, "pattern_focus": 2, "flow_focus": "x"}, )"
            R"("difficulty": "hard", "punctuation_mode": "period_only", )"
            R"("fallback_target": "th", "final_target": "qz", )"
            R"("candidate_targeting_used": true, )"
            R"("candidate_targeting_agreed_with_fallback": false, )"
            R"("chosen_lesson_contains_target": false, )"
            R"("candidate_model_version": "pattern_candidates_v1", "candidate_count": 3, )"
            R"("top_candidate_patterns": ["qz", "th"], )"
            R"("selected_candidate_summary": {"pattern_id": "qz", )"
            R"("candidate_type": "current_slowdown_pattern", "priority_score": 10.833, )"
            R"("history_confidence": "medium", "uncertainty": "medium", )"
            R"("total_effective_sample_count": 19, "recent_session_count": 8, )"
            R"("long_term_session_count": 8, "reason_codes": ["usable_recent_samples"]}, )"
            R"("session_quality_used_for_decision": "usable", "primary_adaptation_usable": true})");
}

TEST_F(ReceiptFixture, FailedOverrideWithTheFallbackAmongTheTopCandidatesAgrees) {
  // A final target equal to the fallback means no override. Agreement holds because th is among
  // the normalised top patterns.
  const Json r = receipt("th", "th");
  EXPECT_EQ(r["candidate_targeting_used"], false);
  EXPECT_EQ(r["candidate_targeting_agreed_with_fallback"], true);
  EXPECT_EQ(r["chosen_lesson_contains_target"], true);
  EXPECT_EQ(r["selected_candidate_summary"]["pattern_id"], "th");
}

TEST_F(ReceiptFixture, MixedCaseTargetMatchesLowerCasedButDoesNotAgree) {
  // The mixed-case target still matches the th candidate and the text. Agreement does not fold
  // case, so Th does not agree.
  const Json r = receipt("Th", "Th");
  EXPECT_EQ(r["candidate_targeting_used"], false);
  EXPECT_EQ(r["candidate_targeting_agreed_with_fallback"], false);
  EXPECT_EQ(r["chosen_lesson_contains_target"], true);
  EXPECT_EQ(r["selected_candidate_summary"]["pattern_id"], "th");
}

TEST_F(ReceiptFixture, NoTargetsAndNoCandidates) {
  // Without candidates the count is 0, the top list is empty, and the version and summary are
  // null. The containment check is null when the final target is missing or empty.
  const Json r = receipt(std::nullopt, std::nullopt, nullptr);
  EXPECT_EQ(r["mode_scores"], Json::object());
  EXPECT_EQ(r["candidate_targeting_used"], false);
  EXPECT_EQ(r["candidate_targeting_agreed_with_fallback"], false);
  EXPECT_TRUE(r["chosen_lesson_contains_target"].is_null());
  EXPECT_TRUE(r["candidate_model_version"].is_null());
  EXPECT_EQ(r["candidate_count"], 0);
  EXPECT_EQ(r["top_candidate_patterns"], Json::array());
  EXPECT_TRUE(r["selected_candidate_summary"].is_null());
  EXPECT_TRUE(receipt("th", "", nullptr)["chosen_lesson_contains_target"].is_null());
}

TEST_F(ReceiptFixture, FinalTargetWithoutAFallbackIsCandidateTargeting) {
  // A final target alone counts as candidate targeting. The padded "Th " normalises to a second
  // th, which stays in the top list. The summary takes that later match, and its missing
  // reason_codes become an empty array.
  Json later = CANDIDATES;
  later["candidates"][3] = candidate("Th ", 5.0);
  later["candidates"][3].erase("reason_codes");
  const Json r = receipt(std::nullopt, "th", later);
  EXPECT_EQ(r["candidate_targeting_used"], true);
  EXPECT_EQ(r["top_candidate_patterns"], Json::array({"qz", "th", "th"}));
  EXPECT_EQ(r["selected_candidate_summary"]["priority_score"], 5.0);  // the later match
  EXPECT_EQ(r["selected_candidate_summary"]["reason_codes"], Json::array());
}

}  // namespace
}  // namespace ks
