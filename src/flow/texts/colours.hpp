#pragma once
// The colours the lesson logic hands to the screens with its texts and marks: the
// typing marks, the status line and the coaching remarks. The screens' palette
// (ui/palette.hpp) takes them from here, so each is written once.
#include "core/constants.hpp"

namespace ks {

inline constexpr const char* kSuccessGreen = "#4CAF50";  // right letters, success, main actions
inline constexpr const char* kAmber = "#FFD54F";         // the current letter, the lit key, caution
inline constexpr const char* kMarkWrong = "#FF5252";     // wrong letters, a failed save
inline constexpr const char* kPulseGreen = "#66BB6A";    // the brief flash of a right key
inline constexpr const char* kSkyBlue = COLOR_ACCENT_BLUE;  // headings, badges, steady remarks

}  // namespace ks
