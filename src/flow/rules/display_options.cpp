/*
 * Resolves the display settings into one DisplayOptions value, and builds what the lesson says to
 * a screen reader after each character and at the end of a sentence. Announcements decode the
 * target and the typed text from UTF-8 and compare them position by position, so a multibyte
 * letter counts as one position.
 */
#include "flow/rules/display_options.hpp"

#include <algorithm>

#include "records/settings_options.hpp"
#include "support/text.hpp"

namespace ks {

DisplayOptions resolve_display_options(const std::string& ui_scale_label, const std::string& theme,
                                       const std::string& marks, const std::string& lesson_font,
                                       const std::string& spoken_feedback,
                                       bool assistive_technology) {
  DisplayOptions out;
  out.scale = ui_scale_factor(ui_scale_label);
  out.high_contrast = theme == HIGH_CONTRAST;
  // Only the second marks option turns shapes on; an empty choice copies the high-contrast flag.
  out.shape_marks = marks.empty() ? out.high_contrast : marks == TYPING_MARKS_OPTIONS[1];
  out.lesson_font = lesson_font;
  out.spoken = resolve_spoken_feedback(spoken_feedback, assistive_technology);
  return out;
}

SpokenFeedback resolve_spoken_feedback(const std::string& spoken_feedback,
                                       bool assistive_technology) {
  if (spoken_feedback == SPOKEN_FEEDBACK_OPTIONS[1]) return SpokenFeedback::mistakes;
  if (spoken_feedback == SPOKEN_FEEDBACK_OPTIONS[2] ||
      (spoken_feedback.empty() && assistive_technology))
    return SpokenFeedback::every_word;
  return SpokenFeedback::off;
}

namespace {

// A character as a screen reader should say it inside quotes.
std::string spoken_character(char32_t c) {
  if (c == U' ') return "space";
  return encode_utf8(c);
}

}  // namespace

std::string typing_announcement(SpokenFeedback spoken, const std::string& target,
                                const std::string& typed) {
  if (spoken == SpokenFeedback::off) return "";
  const std::u32string want = decode_utf8(target);
  const std::u32string now = decode_utf8(typed);
  if (now.empty()) return "";
  const std::size_t at = now.size() - 1;
  const bool on_track = at < want.size() && std::equal(now.begin(), now.end(), want.begin());
  // Only the newest character is judged. Past the end of the target there is no expected character
  // to name, so typing "cat!" against "cat" says only "Mistake at '!'".
  if (at >= want.size() || now[at] != want[at]) {
    std::string text = "Mistake at '" + spoken_character(now[at]) + "'";
    if (at < want.size()) text += ", expected '" + spoken_character(want[at]) + "'";
    return text;
  }
  // A word counts as finished only when everything before it is right too.
  if (spoken != SpokenFeedback::every_word || now[at] != U' ' || !on_track) return "";
  std::size_t start = at;
  while (start > 0 && now[start - 1] != U' ') --start;
  return encode_utf8(std::u32string_view(now).substr(start, at - start));
}

std::string completion_announcement(SpokenFeedback spoken, const std::string& wpm_text) {
  if (spoken == SpokenFeedback::off) return "";
  return "Sentence complete, " + wpm_text + " words per minute";
}

}  // namespace ks
