/*
 * Maps the last quick feedback, or failing that the practice focus, to a lesson plan of
 * difficulty, lesson type and status line. Both tables are static maps built on first use and
 * returned by reference.
 */
#include "engine/lesson_plan.hpp"

#include <map>

namespace ks {
namespace {

const std::map<std::string, LessonPlan>& feedback_plans() {
  static const std::map<std::string, LessonPlan> plans = {
      {"too_hard", {"easy", "easier", "Easing up per provided feedback."}},
      {"too_easy", {"hard", "harder", "Increasing challenge per provided feedback."}},
      {"too_repetitive", {"medium", "fresh", "Switching to a fresher lesson."}},
      {"uncomfortable", {"easy", "comfort", "Choosing a more gentle lesson."}},
      {"fatigue", {"easy", "fatigue", "Easing up because fatigue was reported."}},
      {"not_relevant", {"medium", "reset", "Resetting lesson focus per provided feedback."}},
  };
  return plans;
}

const std::map<std::string, LessonPlan>& focus_plans() {
  static const std::map<std::string, LessonPlan> plans = {
      {"Learn the Basics",
       {"easy", "basics", "Following your plan: starting with short, clear practice."}},
      {"Build Comfort",
       {"easy", "comfort", "Following your plan: building clean, comfortable completions."}},
      {"Improve Accuracy",
       {"medium", "accuracy", "Following your plan: focusing on accuracy and recovery."}},
      {"Build Speed",
       {"medium", "controlled_speed", "Following your plan: using controlled speed practice."}},
      {"Custom Focus",
       {"medium", "custom", "Following your plan: using balanced custom practice."}},
  };
  return plans;
}

}  // namespace

// Matching is exact and case-sensitive. Anything else, including an empty string, falls back to
// Build Comfort.
std::string normalize_practice_focus(const std::string& practice_focus) {
  for (const char* option : PRACTICE_FOCUS_OPTIONS)
    if (practice_focus == option) return practice_focus;
  return "Build Comfort";
}

LessonPlan choose_lesson_plan_from_feedback(const std::optional<std::string>& last_quick_feedback,
                                            const std::string& practice_focus) {
  // Feedback takes priority over the practice focus. An unknown feedback value is ignored and the
  // focus is used instead.
  if (last_quick_feedback) {
    const auto it = feedback_plans().find(*last_quick_feedback);
    if (it != feedback_plans().end()) return it->second;
  }
  // The focus table has a key for each of the five options, so after normalizing, at() always
  // finds one.
  return focus_plans().at(normalize_practice_focus(practice_focus));
}

}  // namespace ks
