#pragma once
// The lesson screen, built once: title, user badge, the typing area (prompt, input box,
// on-screen keyboard, status lines, back button) and the guide panel beside it.
// It is the lesson logic's LessonView.
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <array>
#include <vector>

#include "flow/controller/app_state.hpp"
#include "flow/views/lesson_view.hpp"
#include "ui/guide_panel.hpp"
#include "ui/on_screen_keyboard.hpp"
#include "ui/palette.hpp"

namespace ks {

class Announcer;
class Tooltips;

class LessonScreen : public QFrame, public LessonView {
  Q_OBJECT

 public:
  // Reads the settings-backed texts and target_text from the state once, at build time.
  LessonScreen(const AppState& state, Tooltips& tooltips, QWidget* parent = nullptr);

  QLabel* title_label;
  QLabel* lesson_user_badge;
  QFrame* lesson_body_frame;
  QFrame* main_lesson_area;
  GuidePanel* coach_panel;
  QTextEdit* prompt_box;
  QTextEdit* input_box;
  OnScreenKeyboard* keyboard_frame;
  QLabel* status_label;
  QLabel* detail_label;
  QLabel* lesson_type_label;
  QPushButton* back_to_start_button;
  // "Start Adaptive Lessons" while the baseline check's ready message shows, else null.
  QPointer<QPushButton> start_adaptive_button;

  bool lesson_screen_shown() const override;
  bool input_has_focus() const override;
  std::string input_text() const override;
  void clear_input() override;
  void set_input_enabled(bool enabled) override;
  // The keyboard goes where the typist acts next: the input box, or while it is closed
  // the "Start Adaptive Lessons" button.
  void focus_input() override;
  void set_prompt_text(const std::string& text) override;
  void show_prompt(const std::string& text, const std::vector<PromptTag>& tags) override;
  void mark_input(std::size_t from, const std::vector<InputTag>& marks) override;
  void show_keyboard_layout(const KeyboardLayout& layout, bool finger_colours) override;
  void light_key(const KeyPath& path) override;
  void set_key_hint(const std::string& text) override;
  void flash_prompt_tag(PromptTag tag, const std::string& colour, const std::string& normal,
                        int ms) override;
  void set_status(const std::string& text, const std::string& colour) override;
  void set_detail_text(const std::string& text) override;
  void set_lesson_type_text(const std::string& text) override;
  std::string lesson_type_text() const override;
  void set_coach_line(CoachLine line, const std::string& text) override;
  void set_wpm_title(const std::string& text) override;
  void set_sound_button_text(const std::string& text) override;
  void set_cards_button_text(const std::string& text) override;
  void set_user_badge_text(const std::string& text) override;
  void show_start_adaptive_button(std::function<void()> on_press) override;
  void destroy_start_adaptive_button() override;
  void announce(const std::string& text) override;

  // A new screen built for a new look takes over what `from` shows: the texts of the
  // status and guide lines, the typed text, the prompt with its marks, the state of the
  // input box and the "Start Adaptive Lessons" button.
  void carry_over(const LessonScreen& from);

  // After a click on `button` the keyboard goes back to the input box.
  void return_keyboard_after(QAbstractButton* button);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build_main_area(const AppState& state);
  void name_widgets();  // object names as the fields, for diagnostics
  void apply_prompt_tags();
  void replace_prompt_text(const QString& text);
  void show_in_page(QWidget* focus);

  // The prompt's tags are kept beside its text, so a tag's colour can change (the
  // pulses) and be painted again without touching the text.
  std::vector<PromptTag> prompt_tags_;
  std::array<QString, 3> prompt_tag_colours_{kMarkCorrect, kMarkCurrent, kMarkPending};
  QPointer<QWidget> start_adaptive_row_;  // the button with its spacing
  std::function<void()> start_adaptive_command_;
  QString status_colour_{kSuccessGreen};
  Announcer* announcer_ = nullptr;
  QPointer<QScrollArea> lesson_page_;  // above the standard scale only
};

}  // namespace ks
