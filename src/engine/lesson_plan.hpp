#pragma once
// The small lesson plan used at the start of adaptive lessons: from the last quick
// feedback when there is one, else from the profile's practice focus.
#include <array>
#include <optional>
#include <string>

namespace ks {

inline constexpr std::array<const char*, 5> PRACTICE_FOCUS_OPTIONS = {
    "Learn the Basics", "Build Comfort", "Improve Accuracy", "Build Speed", "Custom Focus"};

// The focus when it is one of the options, else "Build Comfort".
std::string normalize_practice_focus(const std::string& practice_focus);

struct LessonPlan {
  std::string difficulty;
  std::string lesson_type;
  std::string status;
  bool operator==(const LessonPlan&) const = default;
};

LessonPlan choose_lesson_plan_from_feedback(const std::optional<std::string>& last_quick_feedback,
                                            const std::string& practice_focus);

}  // namespace ks
