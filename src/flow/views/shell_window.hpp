#pragma once
// The main window as the application logic sees it: its size, its end, the message
// boxes, the current-user badges of the start-frame screens, and the screens that
// the profile operations lead to.
#include <string>

namespace ks {

class ShellWindow {
 public:
  virtual ~ShellWindow() = default;

  virtual void resize_window(int width, int height) = 0;
  // Destroys the main window, which ends the event loop and the program.
  virtual void destroy_window() = 0;
  // Relabels every start-frame badge that still exists and forgets the others.
  virtual void relabel_current_user_badges(const std::string& text) = 0;

  virtual void show_info(const std::string& title, const std::string& text) = 0;
  virtual void show_error(const std::string& title, const std::string& text) = 0;
  virtual bool ask_yes_no(const std::string& title, const std::string& text) = 0;

  // The display options changed: the window applies the new scale, theme, marks and
  // lesson font to every screen at once.
  virtual void apply_display_options() {}

  virtual void show_user_profile_screen() = 0;
  virtual void show_delete_profile_confirmation_screen() = 0;
};

}  // namespace ks
