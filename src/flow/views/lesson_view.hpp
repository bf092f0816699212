#pragma once
// The lesson screen as the lesson logic sees it: texts and marks to set and the typed
// text to read. The ui layer implements it with widgets; tests implement it with a recorder.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/keyboard_layout.hpp"

namespace ks {

// The guide panel's five value lines.
enum class CoachLine { focus, status, wpm, pattern, errors };

// Colour tags of the prompt (green, amber, muted grey) and the input box (green, red):
// the screen draws them in the colours of flow/texts/colours.hpp; untagged text is white.
enum class PromptTag { correct, current, remaining };
enum class InputTag { correct, incorrect };

class LessonView {
 public:
  virtual ~LessonView() = default;

  // Typing reaches the lesson logic only while both hold.
  virtual bool lesson_screen_shown() const = 0;
  virtual bool input_has_focus() const = 0;

  // The whole content of the input box, white space included.
  virtual std::string input_text() const = 0;
  virtual void clear_input() = 0;
  // A disabled box takes no keys and no focus (the baseline check's closing screen).
  virtual void set_input_enabled(bool enabled) = 0;
  virtual void focus_input() = 0;
  // Replaces the prompt's text; its colour tags are dropped until the next show_prompt.
  virtual void set_prompt_text(const std::string& text) = 0;
  // Replaces the prompt's text with one tag per character (code point) of text.
  virtual void show_prompt(const std::string& text, const std::vector<PromptTag>& tags) = 0;
  // Drops every input mark, then marks marks.size() characters of the box from character
  // `from` on (counted in code points over the whole box, line breaks included; a
  // character past the box's end marks nothing).
  virtual void mark_input(std::size_t from, const std::vector<InputTag>& marks) = 0;
  // Draws the keys of `layout` on the board (its shape stays; labels change), with each
  // key's finger colour when asked.
  virtual void show_keyboard_layout(const KeyboardLayout& layout, bool finger_colours) = 0;
  // Shows every on-screen key unlit, then lights the way to the next character: each
  // stroke's key with Shift and AltGr as it needs them, a dead key's stroke marked as
  // the first. An empty path lights nothing.
  virtual void light_key(const KeyPath& path) = 0;
  // The guide panel's quiet line under its value lines ("" hides it).
  virtual void set_key_hint(const std::string& text) = 0;
  // Sets a prompt tag's colour now and back to `normal` after `ms` milliseconds.
  virtual void flash_prompt_tag(PromptTag tag, const std::string& colour, const std::string& normal,
                                int ms) = 0;

  virtual void set_status(const std::string& text, const std::string& colour) = 0;
  virtual void set_detail_text(const std::string& text) = 0;
  virtual void set_lesson_type_text(const std::string& text) = 0;
  virtual std::string lesson_type_text() const = 0;
  virtual void set_coach_line(CoachLine line, const std::string& text) = 0;
  virtual void set_wpm_title(const std::string& text) = 0;
  virtual void set_sound_button_text(const std::string& text) = 0;
  virtual void set_cards_button_text(const std::string& text) = 0;
  virtual void set_user_badge_text(const std::string& text) = 0;

  // The "Start Adaptive Lessons" button below the lesson area, replacing any earlier one;
  // pressing it runs on_press. Destroying it is harmless when there is none, and safe
  // from inside on_press.
  virtual void show_start_adaptive_button(std::function<void()> on_press) = 0;
  virtual void destroy_start_adaptive_button() = 0;
  // Says a short text to a screen reader (a mistake, a finished word or sentence).
  virtual void announce(const std::string& /*text*/) {}
};

}  // namespace ks
