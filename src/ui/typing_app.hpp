#pragma once
// The main window: it owns the application logic (AppController), the three full-window
// frames of which exactly one is shown, the lesson screen and the tooltips, and it is the
// logic's ShellWindow. Message boxes go through virtual functions so tests can answer them.
#include <QCloseEvent>
#include <QFrame>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "flow/app_controller.hpp"
#include "flow/shell_window.hpp"
#include "ui/lesson_screen.hpp"
#include "ui/qt_timers.hpp"
#include "ui/tooltips.hpp"

namespace ks {

class TypingApp : public QMainWindow, public ShellWindow {
  Q_OBJECT

 public:
  TypingApp(const std::filesystem::path& data_folder, Clock& clock, Random& random,
            QWidget* parent = nullptr);
  ~TypingApp() override;

  AppController& app() { return *controller_; }
  AppState& state() { return controller_->state; }

  QFrame* start_frame;
  LessonScreen* lesson_frame;
  QFrame* wizard_frame;
  Tooltips tooltips;
  QTimer* live_speed_timer = nullptr;  // the 50 ms live-speed refresh
  QtTimers lesson_timers{this};        // the baseline check's closing steps
  // Every start-frame "Current User: " badge built so far; relabelled on a profile switch.
  QList<QPointer<QLabel>> current_user_badges;

  void show_lesson_screen();
  // The end of the intro wizard: the lesson screen with the first baseline prompt.
  void start_baseline_check();
  // The guide panel's "Feedback / Lesson Issues" button.
  void show_quick_feedback_placeholder();
  void return_to_start();
  void show_start_screen();
  // Shows start_frame alone and empties it; every start-frame screen begins with this.
  void switch_to_start_frame();
  QWidget* shown_frame() const;

  // ShellWindow
  void resize_window(int width, int height) override;
  void destroy_window() override;
  void relabel_current_user_badges(const std::string& text) override;
  void show_info(const std::string& title, const std::string& text) override;
  void show_error(const std::string& title, const std::string& text) override;
  bool ask_yes_no(const std::string& title, const std::string& text) override;
  void show_user_profile_screen() override;
  void show_delete_profile_confirmation_screen() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void install_callback_error_hook();
  void build_frames();
  void connect_lesson_commands();
  void start_live_speed_timer();

  std::unique_ptr<AppController> controller_;
  QStackedLayout* frames_ = nullptr;
  bool destroyed_ = false;
};

}  // namespace ks
