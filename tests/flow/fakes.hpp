/*
 * Recording fakes of the lesson screen, the main window and the tone player. Each override stores
 * its arguments in public fields or vectors, and tests read those back in place of a real window.
 * The tag_letters helpers turn tag vectors into short letter strings, so a whole prompt's or box's
 * marking compares as one string. RecordingLessonView keeps the last value per setter, plus
 * counters and lists where a test needs to see how often or in what order calls came.
 */
#pragma once
// Recording stand-ins for the lesson screen, the main window and the tone player.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "flow/services/tone_player.hpp"
#include "flow/views/lesson_view.hpp"
#include "flow/views/shell_window.hpp"

namespace ks::testing {

// Prompt tags as letters: 'G' correct, 'Y' current, '-' remaining; input marks 'G'/'R'.
inline std::string tag_letters(const std::vector<PromptTag>& tags) {
  std::string out;
  // Any tag other than correct or current becomes '-', so correct, correct, current and then one
  // more tag give "GGY-".
  for (PromptTag t : tags)
    out += t == PromptTag::correct ? 'G' : t == PromptTag::current ? 'Y' : '-';
  return out;
}
inline std::string tag_letters(const std::vector<InputTag>& marks) {
  std::string out;
  // Any mark other than correct becomes 'R'.
  for (InputTag m : marks) out += m == InputTag::correct ? 'G' : 'R';
  return out;
}

class RecordingLessonView final : public LessonView {
 public:
  struct Flash {
    PromptTag tag;
    std::string colour, normal;
    int ms;
  };
  // Both start true, so the controller sees a shown screen and a focused box unless a test changes
  // them.
  bool shown = true, focused = true;
  // Only clear_input changes this here; tests append what they type themselves.
  std::string input = "";
  bool input_enabled = true;
  // focus_input only counts here and leaves focused as it is.
  int focus_requests = 0;
  std::function<void()> start_button;  // the "Start Adaptive Lessons" button's command
  int start_buttons_shown = 0;
  std::string prompt;
  std::string prompt_tags;  // tag_letters of the last show_prompt; "" after set_prompt_text
  int prompt_shows = 0;
  std::optional<std::string> input_marks;  // tag_letters of the last mark_input
  std::size_t input_marks_from = 0;        // and the box character they start at
  // The lit way as "AD05", "AC01+Shift" or "AD11 then AD03"; nullopt when nothing is lit.
  std::optional<std::string> lit_key;
  std::string key_hint;
  std::optional<LayoutName> shown_layout;
  bool finger_colours = false;
  std::vector<Flash> flashes;
  // lesson_type_text returns this starting value until set_lesson_type_text replaces it.
  std::string status_text, status_colour, detail, lesson_type = "Lesson Type: General Practice";
  std::map<CoachLine, std::string> coach;
  std::string wpm_title = "Live WPM", sound_button, cards_button, user_badge;

  bool lesson_screen_shown() const override { return shown; }
  bool input_has_focus() const override { return focused; }
  std::string input_text() const override { return input; }
  void clear_input() override { input.clear(); }
  void set_input_enabled(bool enabled) override { input_enabled = enabled; }
  void focus_input() override { ++focus_requests; }
  void set_prompt_text(const std::string& t) override {
    prompt = t;
    // Cleared so that a plain prompt does not keep the tags of an earlier show_prompt.
    prompt_tags.clear();
  }
  void show_prompt(const std::string& t, const std::vector<PromptTag>& tags) override {
    prompt = t;
    prompt_tags = tag_letters(tags);
    ++prompt_shows;
  }
  void mark_input(std::size_t from, const std::vector<InputTag>& marks) override {
    input_marks_from = from;
    input_marks = tag_letters(marks);
  }
  void show_keyboard_layout(const KeyboardLayout& layout, bool fingers) override {
    shown_layout = layout.name();
    finger_colours = fingers;
  }
  // Rebuilds lit_key from scratch. Each stroke becomes its key name with +Shift and then +AltGr
  // appended, and strokes are joined by " then ". An empty path leaves nullopt, and a stroke with
  // both modifiers gives, for example, "AC01+Shift+AltGr".
  void light_key(const KeyPath& path) override {
    lit_key.reset();
    for (const KeyStroke& stroke : path) {
      std::string text = stroke.key;
      if (stroke.shift()) text += "+Shift";
      if (stroke.altgr()) text += "+AltGr";
      lit_key = lit_key ? *lit_key + " then " + text : text;
    }
  }
  void set_key_hint(const std::string& text) override { key_hint = text; }
  void flash_prompt_tag(PromptTag tag, const std::string& colour, const std::string& normal,
                        int ms) override {
    // Flashes are only kept, in call order.
    flashes.push_back({tag, colour, normal, ms});
  }
  void set_status(const std::string& t, const std::string& c) override {
    status_text = t;
    status_colour = c;
  }
  void set_detail_text(const std::string& t) override { detail = t; }
  void set_lesson_type_text(const std::string& t) override { lesson_type = t; }
  std::string lesson_type_text() const override { return lesson_type; }
  void set_coach_line(CoachLine line, const std::string& t) override { coach[line] = t; }
  void set_wpm_title(const std::string& t) override { wpm_title = t; }
  void set_sound_button_text(const std::string& t) override { sound_button = t; }
  void set_cards_button_text(const std::string& t) override { cards_button = t; }
  void set_user_badge_text(const std::string& t) override { user_badge = t; }
  // Keeps only the latest command; start_buttons_shown counts how many times a button was shown.
  void show_start_adaptive_button(std::function<void()> on_press) override {
    start_button = std::move(on_press);
    ++start_buttons_shown;
  }
  void destroy_start_adaptive_button() override { start_button = nullptr; }
  std::vector<std::string> announcements;
  void announce(const std::string& text) override { announcements.push_back(text); }
  // Presses the button as a person would; its command may destroy it.
  void press_start_button() {
    // A copy is called because the command may call destroy_start_adaptive_button, which empties
    // start_button while the command runs. With no button set, the call throws
    // std::bad_function_call.
    const std::function<void()> command = start_button;
    command();
  }
};

class RecordingTonePlayer final : public TonePlayer {
 public:
  std::vector<Tone> tones;
  void play_tone(Tone tone) override { tones.push_back(tone); }
};

// Every call becomes one line in `calls`, so tests can check order as well as content.
class RecordingShellWindow final : public ShellWindow {
 public:
  std::vector<std::string> calls;
  // Every ask_yes_no returns this value; set it to false to answer no.
  bool answer_yes = true;

  void resize_window(int w, int h) override {
    // Recorded as, for example, "resize 800x600".
    calls.push_back("resize " + std::to_string(w) + "x" + std::to_string(h));
  }
  void destroy_window() override { calls.push_back("destroy"); }
  void apply_display_options() override { calls.push_back("apply display options"); }
  void relabel_current_user_badges(const std::string& t) override {
    calls.push_back("badges " + t);
  }
  void show_info(const std::string& title, const std::string& text) override {
    // Title and text are joined with " | ", so one string checks both.
    calls.push_back("info " + title + " | " + text);
  }
  void show_error(const std::string& title, const std::string& text) override {
    calls.push_back("error " + title + " | " + text);
  }
  bool ask_yes_no(const std::string& title, const std::string& text) override {
    calls.push_back("ask " + title + " | " + text);
    return answer_yes;
  }
  void show_user_profile_screen() override { calls.push_back("profile screen"); }
  void show_delete_profile_confirmation_screen() override {
    calls.push_back("delete confirmation screen");
  }
};

}  // namespace ks::testing
