// Applying the display options to the window: the look for every screen built from now
// on, the window's size at the new scale, and a lesson screen built anew.
#include <QAccessible>
#include <cmath>

#include "ui/display_look.hpp"
#include "ui/key_capture.hpp"
#include "ui/typing_app.hpp"
#include "ui/window_geometry.hpp"

namespace ks {

// The chosen size, grown by the UI scale. A size larger than this screen would open the
// window clipped: the window takes what fits, frame included (pages scroll), and the
// choice stays in the settings for a larger screen.
void TypingApp::resize_window(int width, int height) {
  base_size_ = {width, height};
  const double scale = display_look().scale;
  resize_within_screen(this, QSize(static_cast<int>(std::lround(width * scale)),
                                   static_cast<int>(std::lround(height * scale))));
  if (isVisible()) keep_within_screen(this);
}

void TypingApp::apply_display_options() {
  controller_->set_assistive_technology_active(QAccessible::isActive());
  set_display_look(controller_->display_options());
  resize_window(base_size_.width(), base_size_.height());
  rebuild_lesson_screen();
}

void TypingApp::rebuild_lesson_screen() {
  LessonScreen* old = lesson_frame;
  const bool shown = frames_->currentWidget() == old;
  lesson_frame = new LessonScreen(state(), tooltips);
  frames_->addWidget(lesson_frame);
  lesson_frame->carry_over(*old);
  controller_->attach_lesson_view(*lesson_frame);
  connect_lesson_commands();
  new KeyCapture(lesson_frame->input_box, *controller_);
  if (feedback_hint_frame) show_feedback_hint_if_needed(false);
  if (shown) show_lesson_screen();
  frames_->removeWidget(old);
  old->hide();
  old->deleteLater();
}

}  // namespace ks
