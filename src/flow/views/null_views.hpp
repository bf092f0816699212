#pragma once
// A lesson screen and main window that show nothing: the lesson logic runs without a
// window (simulated typing). The input box's text is kept so the typed text reads back.
#include <functional>
#include <string>

#include "flow/views/lesson_view.hpp"
#include "flow/views/shell_window.hpp"

namespace ks {

class NullLessonView final : public LessonView {
 public:
  std::string input;  // the input box's content, set by whoever types
  bool input_enabled = true;
  std::function<void()> start_adaptive_button;  // empty while there is no button

  bool lesson_screen_shown() const override { return true; }
  bool input_has_focus() const override { return true; }
  std::string input_text() const override { return input; }
  void clear_input() override { input.clear(); }
  void set_input_enabled(bool enabled) override { input_enabled = enabled; }
  void focus_input() override {}
  void set_prompt_text(const std::string&) override {}
  void show_prompt(const std::string&, const std::vector<PromptTag>&) override {}
  void mark_input(std::size_t, const std::vector<InputTag>&) override {}
  void show_keyboard_layout(const KeyboardLayout&, bool) override {}
  void light_key(const KeyPath&) override {}
  void set_key_hint(const std::string&) override {}
  void flash_prompt_tag(PromptTag, const std::string&, const std::string&, int) override {}
  void set_status(const std::string&, const std::string&) override {}
  void set_detail_text(const std::string&) override {}
  void set_lesson_type_text(const std::string& text) override { lesson_type_ = text; }
  std::string lesson_type_text() const override { return lesson_type_; }
  void set_coach_line(CoachLine, const std::string&) override {}
  void set_wpm_title(const std::string&) override {}
  void set_sound_button_text(const std::string&) override {}
  void set_cards_button_text(const std::string&) override {}
  void set_user_badge_text(const std::string&) override {}
  void show_start_adaptive_button(std::function<void()> on_press) override {
    start_adaptive_button = std::move(on_press);
  }
  void destroy_start_adaptive_button() override { start_adaptive_button = nullptr; }

 private:
  std::string lesson_type_ = "Lesson Type: General Practice";
};

// Message boxes answer "no" at once; nothing else happens.
class NullShellWindow final : public ShellWindow {
 public:
  void resize_window(int, int) override {}
  void destroy_window() override {}
  void relabel_current_user_badges(const std::string&) override {}
  void show_info(const std::string&, const std::string&) override {}
  void show_error(const std::string&, const std::string&) override {}
  bool ask_yes_no(const std::string&, const std::string&) override { return false; }
  void show_user_profile_screen() override {}
  void show_delete_profile_confirmation_screen() override {}
};

}  // namespace ks
