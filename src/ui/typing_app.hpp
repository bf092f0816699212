#pragma once
// The main window: it owns the application logic (AppController), the three full-window
// frames of which exactly one is shown, the lesson screen and the tooltips, and it is the
// logic's ShellWindow. Message boxes go through virtual functions so tests can answer them.
#include <QCloseEvent>
#include <QDialog>
#include <QFrame>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>
#include <functional>
#include <memory>

#include "flow/app_controller.hpp"
#include "flow/shell_window.hpp"
#include "ui/lesson_screen.hpp"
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
  // Every start-frame "Current User: " badge built so far; relabelled on a profile switch.
  QList<QPointer<QLabel>> current_user_badges;

  using Command = std::function<void()>;

  void show_lesson_screen();
  void return_to_start();
  void show_start_screen();
  // Shows start_frame alone, empties it and returns the layout of the new screen's
  // content, which scrolls when the window is smaller than the screen.
  QVBoxLayout* switch_to_start_frame();
  QWidget* shown_frame() const;

  // Chrome shared by the start-frame screens.
  QLabel* add_current_user_badge(QBoxLayout* parent, const QString& bg = "#1e1e1e",
                                 Qt::Alignment alignment = Qt::AlignHCenter);
  QWidget* add_bottom_utility_bar(QBoxLayout* parent, Command back_command = {},
                                  const QString& back_text = "Back", bool show_feedback = true,
                                  Command feedback_return_command = {},
                                  const QString& feedback_return_text = "Back",
                                  Command current_screen_command = {});
  QPushButton* add_feedback_button(QBoxLayout* parent, Command feedback_return_command,
                                   const QString& feedback_return_text = "Back",
                                   Command current_screen_command = {});
  void show_placeholder_screen(const QString& title, const QString& message);

  // Screens over the typist's own records, each in its file under ui/screens/.
  void show_profile_details_screen();
  void show_advanced_stats_screen();
  void show_create_profile_screen();
  void show_options_screen();
  void toggle_sound();
  void toggle_visual_feedback();
  void apply_window_size();
  void apply_ui_scale();
  void show_my_data_screen();
  void show_data_transparency_screen();
  void show_general_feedback_screen(Command return_command, const QString& back_text = "Back");
  bool has_today_learning_summary();
  void show_today_learning_summary_screen();
  void show_today_learning_summary_details_screen();
  QFrame* create_today_summary_card(QWidget* parent, const QString& title, const QString& body);
  // Opens the "New Summary Available" popup once per run after a completed lesson.
  void show_today_summary_hint_if_needed();
  QPointer<QDialog> today_summary_hint;  // the popup while it is open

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
