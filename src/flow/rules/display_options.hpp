#pragma once
// The look the settings ask for, resolved: the scale factor, the theme, whether marks
// carry shapes, the lesson font and how much the lesson says to a screen reader.
#include <string>

namespace ks {

enum class SpokenFeedback { off, mistakes, every_word };

struct DisplayOptions {
  double scale = 1.0;
  bool high_contrast = false;
  bool shape_marks = false;
  std::string lesson_font = "Standard";
  SpokenFeedback spoken = SpokenFeedback::off;

  bool operator==(const DisplayOptions&) const = default;
};

// Unchosen marks follow the theme (shapes in High contrast); unchosen spoken feedback
// speaks every word while an assistive technology is active and is silent otherwise.
DisplayOptions resolve_display_options(const std::string& ui_scale_label, const std::string& theme,
                                       const std::string& marks, const std::string& lesson_font,
                                       const std::string& spoken_feedback,
                                       bool assistive_technology);

SpokenFeedback resolve_spoken_feedback(const std::string& spoken_feedback,
                                       bool assistive_technology);

// What a screen reader hears after a character key added the last character of `typed`
// (the box's text as it stands): a mistake at every wrong character, and with every_word
// the word a correct space finishes; "" for nothing.
std::string typing_announcement(SpokenFeedback spoken, const std::string& target,
                                const std::string& typed);
// The line said when a sentence is complete; "" when spoken feedback is off.
std::string completion_announcement(SpokenFeedback spoken, const std::string& wpm_text);

}  // namespace ks
