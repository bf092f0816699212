#pragma once
// "Feedback / Lesson Issues": what felt wrong with the current lesson, in one click,
// with an optional note. Each button saves a feedback event and steers the next lesson.
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <functional>
#include <vector>

namespace ks {

class AppController;

struct QuickFeedbackScreen {
  QLabel* title;
  QLabel* question;
  QLabel* status;
  QLabel* note_label;
  QTextEdit* note_box;
  std::vector<QPushButton*> feedback_buttons;  // in the order of QUICK_FEEDBACK_CHOICES
  QPushButton* back_to_lesson_button;
};

// Builds the screen into a start-frame layout. add_badge adds the current-user badge
// under the title; back_to_lesson shows the lesson screen again.
QuickFeedbackScreen add_quick_feedback_screen(QBoxLayout* layout, AppController& app,
                                              const std::function<void(QBoxLayout*)>& add_badge,
                                              std::function<void()> back_to_lesson);

}  // namespace ks
