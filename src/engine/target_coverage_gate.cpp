/*
 * Chooses the next lesson text with a bias towards texts that contain the target pattern. The
 * texts are filtered by a pattern test, a roll is taken, and the choice is drawn either from the
 * matching texts or from all texts. Every path with a target writes a debug event built on
 * gate_details.
 */
#include "engine/target_coverage_gate.hpp"

#include "engine/lesson_text.hpp"
#include "support/numbers.hpp"

namespace ks {
namespace {

bool contains_pattern(const std::string& pattern, const std::string& text) {
  // When pattern_appears_in_lesson_text gives no answer, the text counts as not containing the
  // pattern.
  return pattern_appears_in_lesson_text(Json(pattern), Json(text)).value_or(false);
}

Json gate_details(const std::string& target) {
  Json details = Json::object();
  details["model_version"] = TARGET_COVERAGE_GATE_VERSION;
  details["target_pattern"] = target;
  return details;
}

}  // namespace

std::optional<std::string> choose_from_texts_with_target_coverage(
    LessonChoosers& choosers, EventLog& log, const std::vector<std::string>& texts,
    const std::optional<std::string>& target_pattern, double coverage_chance) {
  if (texts.empty()) return std::nullopt;
  // With no target, or an empty one, the choice is made from all texts and no event is logged.
  if (!target_pattern || target_pattern->empty()) return choosers.choose_from_texts(texts);
  const std::string& target = *target_pattern;
  std::vector<std::string> target_texts;
  for (const auto& text : texts)
    if (contains_pattern(target, text)) target_texts.push_back(text);

  Json details = gate_details(target);
  // When no text contains the target, no roll is taken; the miss is logged and all texts stay
  // eligible.
  if (target_texts.empty()) {
    details["available_text_count"] = texts.size();
    details["target_text_count"] = 0;
    log.write_debug_event("target_coverage_gate_miss", details);
    return choosers.choose_from_texts(texts);
  }
  const double roll = choosers.random.roll();
  details["coverage_roll"] = round_half_even(roll, 4);
  details["coverage_chance"] = coverage_chance;
  details["available_text_count"] = texts.size();
  details["target_text_count"] = target_texts.size();
  // Only a roll strictly above the chance skips the gate: with chance 0.9, a roll of 0.93 chooses
  // from all texts, while a roll of exactly 0.9 keeps the target texts.
  if (roll > coverage_chance) {
    log.write_debug_event("target_coverage_gate_skipped_for_variety", details);
    return choosers.choose_from_texts(texts);
  }
  auto chosen = choosers.choose_from_texts(target_texts);
  // If the chooser returns nothing, the test runs on an empty text.
  details["chosen_text_contains_target"] = contains_pattern(target, chosen.value_or(""));
  log.write_debug_event("target_coverage_gate_used", details);
  return chosen;
}

}  // namespace ks
