#pragma once
// The quick feedback screen's buttons, in screen order, with the kind each one submits.
#include <array>

namespace ks {

struct QuickFeedbackChoice {
  const char* label;
  const char* kind;
};

inline constexpr std::array<QuickFeedbackChoice, 6> QUICK_FEEDBACK_CHOICES = {{
    {"Too hard", "too_hard"},
    {"Too easy", "too_easy"},
    {"Too repetitive", "too_repetitive"},
    {"Uncomfortable", "uncomfortable"},
    {"Fatigue / tired", "fatigue"},
    {"Not relevant", "not_relevant"},
}};

}  // namespace ks
