#pragma once
// The lesson screen as the lesson logic sees it: texts to set and the typed text to
// read. The ui layer implements it with widgets; tests implement it with a recorder.
#include <string>

namespace ks {

// The guide panel's five value lines.
enum class CoachLine { focus, status, wpm, pattern, errors };

class LessonView {
 public:
  virtual ~LessonView() = default;

  // The whole content of the input box, white space included.
  virtual std::string input_text() const = 0;
  virtual void clear_input() = 0;
  virtual void set_prompt_text(const std::string& text) = 0;
  virtual void set_status(const std::string& text, const std::string& colour) = 0;
  virtual void set_detail_text(const std::string& text) = 0;
  virtual void set_lesson_type_text(const std::string& text) = 0;
  virtual std::string lesson_type_text() const = 0;
  virtual void set_coach_line(CoachLine line, const std::string& text) = 0;
  virtual void set_wpm_title(const std::string& text) = 0;
  virtual void set_sound_button_text(const std::string& text) = 0;
  virtual void set_cards_button_text(const std::string& text) = 0;
  virtual void set_user_badge_text(const std::string& text) = 0;
};

}  // namespace ks
