#pragma once
// The fixed choice lists behind the stored settings; they are not stored themselves.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/lesson_plan.hpp"  // PRACTICE_FOCUS_OPTIONS

namespace ks {

struct WindowSizeOption {
  const char* choice;  // text shown in the drop-down
  const char* size;    // "{width}x{height}"
};

inline constexpr std::array<WindowSizeOption, 3> WINDOW_SIZE_OPTIONS{{
    {"Compact - 1000 x 600", "1000x600"},
    {"Standard - 1200 x 750", "1200x750"},
    {"Large - 1400 x 850", "1400x850"},
}};

inline constexpr std::array<const char*, 3> UI_SCALE_OPTIONS{"Standard", "Large Text",
                                                             "Extra Large Text"};

// 1.0, 1.25 or 1.5 for the three UI-scale choices; 1.0 for any other label.
double ui_scale_factor(std::string_view label);

inline constexpr std::array<const char*, 2> UI_THEME_OPTIONS{"Standard", "High contrast"};
inline constexpr const char* HIGH_CONTRAST = "High contrast";
// Typing marks: colours alone, or colours with a wavy underline under wrong letters, a
// box round the current letter and a thick outline round the next key.
inline constexpr std::array<const char*, 2> TYPING_MARKS_OPTIONS{"colour only", "colour and shape"};
inline constexpr std::array<const char*, 3> LESSON_FONT_OPTIONS{"Standard", "OpenDyslexic",
                                                                "Large monospace"};
inline constexpr std::array<const char*, 3> SPOKEN_FEEDBACK_OPTIONS{"off", "mistakes",
                                                                    "every word"};

// The size text of a window-size choice; nullopt when the text is not a choice.
std::optional<std::string> window_size_for_choice(std::string_view choice);

struct PixelSize {
  int width = 0;
  int height = 0;
};

// "1400x850" -> {1400, 850}; nullopt for anything else.
std::optional<PixelSize> parse_size_text(std::string_view size);

}  // namespace ks
