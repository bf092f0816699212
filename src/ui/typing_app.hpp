#pragma once
// The main window: it owns the application logic (AppController), the tone player, the
// three full-window frames of which exactly one is shown, the lesson screen and the
// tooltips, and it is the logic's ShellWindow. Message boxes go through virtual functions
// so tests can answer them.
#include <QCloseEvent>
#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

#include "flow/controller/app_controller.hpp"
#include "flow/services/tone_player.hpp"
#include "flow/texts/home_texts.hpp"
#include "flow/views/shell_window.hpp"
#include "records/submission_client.hpp"
#include "ui/beep.hpp"
#include "ui/lesson_screen.hpp"
#include "ui/palette.hpp"
#include "ui/qt_timers.hpp"
#include "ui/tooltips.hpp"

namespace ks {

class SubmitTestDataScreen;

class TypingApp : public QMainWindow, public ShellWindow {
  Q_OBJECT

 public:
  // The controller's console lines go to `console`.
  TypingApp(const std::filesystem::path& data_folder, Clock& clock, Random& random,
            DeveloperMode developer_mode = DeveloperMode::off, std::ostream& console = std::cout,
            QWidget* parent = nullptr);
  ~TypingApp() override;

  AppController& app() { return *controller_; }
  const AppState& state() const { return controller_->state(); }

  QFrame* start_frame;
  LessonScreen* lesson_frame;
  QFrame* wizard_frame;
  Tooltips tooltips;
  QtTimers lesson_timers{this};  // the baseline check's closing steps
  // Every start-frame "Current User: " badge built so far; relabelled on a profile switch.
  QList<QPointer<QLabel>> current_user_badges;

  using Command = std::function<void()>;

  void show_lesson_screen();
  // The end of the intro wizard: the lesson screen with the first baseline prompt.
  void start_baseline_check();
  void return_to_start();
  // Where submissions go: the build's service unless a test points elsewhere.
  SubmissionService submission_service = default_submission_service();
  // Nullptr while a long history is still being read: the page then shows its progress.
  SubmitTestDataScreen* show_submit_test_data_screen();
  QWidget* shown_frame() const;

  // Chrome shared by the start-frame screens.
  QLabel* add_current_user_badge(QBoxLayout* parent, const QString& bg = kScreenBg,
                                 Qt::Alignment alignment = Qt::AlignHCenter);
  QWidget* add_bottom_utility_bar(QBoxLayout* parent, Command back_command = {},
                                  const QString& back_text = "Back", bool show_feedback = true,
                                  Command feedback_return_command = {},
                                  const QString& feedback_return_text = "Back",
                                  Command current_screen_command = {});

  // The feedback hint under the guide panel's buttons, until it is dismissed once.
  QPointer<QFrame> feedback_hint_frame;
  void dismiss_feedback_hint(const std::string& source = "unknown");

  // Beta intro, start screen and practice plan.
  void continue_to_keystave();
  void show_start_screen();
  void animate_start_here_label(QPointer<QLabel> label, long long step = 0);
  void show_gapp_plan_screen();

  // Intro wizard on wizard_frame; Return and space act on every page while it is shown.
  QPointer<QLineEdit> name_entry;
  void next_wizard_page();
  void previous_wizard_page();
  bool wizard_keys_bound() const { return wizard_keys_bound_; }

  // Screens built elsewhere; each is one function so its screen plugs in here.
  void show_user_profile_screen() override;
  void show_delete_profile_confirmation_screen() override;
  void show_options_screen();
  void show_my_data_screen();
  void show_progress_screen();
  // Where to save an export; empty when the typist cancels. Tests answer it directly.
  virtual QString ask_save_file_name(const QString& title, const QString& suggested);
  void show_general_feedback_screen(Command return_command, const QString& back_text = "Back");
  bool has_today_learning_summary();
  void show_today_learning_summary_screen();
  void show_today_summary_hint_if_needed();
  // Developer screens, reached only from the developer build's start screen.
  void show_developer_tools_screen();

  // Screens over the typist's own records, each in its file under ui/screens/.
  void show_profile_details_screen();
  void show_advanced_stats_screen();
  void show_create_profile_screen();
  void toggle_sound();
  void toggle_visual_feedback();
  void toggle_finger_colours();
  void apply_window_size();
  void apply_ui_scale();
  // The Options screen's theme, marks, lesson font and spoken-feedback drop-downs; each
  // applies on selection and draws the screen again in the new look.
  void add_display_options(QVBoxLayout* screen);
  void show_data_transparency_screen();
  void show_today_learning_summary_details_screen();
  // Opens the "New Summary Available" popup once per run after a completed lesson.
  QPointer<QDialog> today_summary_hint;  // the popup while it is open

  // ShellWindow
  // The size asked for grows with the UI scale as far as the screen has room.
  void resize_window(int width, int height) override;
  // Sets the look the style helpers build with, resizes the window for its scale and
  // builds the lesson screen anew (taking over what it showed); start-frame screens take
  // the look the next time they are built.
  void apply_display_options() override;
  void destroy_window() override;
  void relabel_current_user_badges(const std::string& text) override;
  void show_info(const std::string& title, const std::string& text) override;
  void show_error(const std::string& title, const std::string& text) override;
  bool ask_yes_no(const std::string& title, const std::string& text) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Reached only from the screens' own buttons and keys.
  QTimer* live_speed_timer = nullptr;  // the 50 ms live-speed refresh
  // The guide panel's "Feedback / Lesson Issues" button.
  void show_quick_feedback_placeholder();
  // Shows start_frame alone, empties it and returns the layout of the new screen's
  // content, which scrolls when the window is smaller than the screen. A screen that
  // brings its own scrolling page asks for a content area that does not scroll.
  enum class FrameScroll { page, none };
  QVBoxLayout* switch_to_start_frame(FrameScroll scroll = FrameScroll::page);
  // The start frame's scrolling page, kept from screen to screen: only its content is
  // made anew, since a new page and its styled scroll bar cost a screen a tenth of its
  // build.
  QPointer<QScrollArea> start_page_;
  QPushButton* add_feedback_button(QBoxLayout* parent, Command feedback_return_command,
                                   const QString& feedback_return_text = "Back",
                                   Command current_screen_command = {});
  void show_placeholder_screen(const QString& title, const QString& message);
  // A lesson screen rebuilt for a new look shows the hint again without recording it.
  void show_feedback_hint_if_needed(bool record_shown = true);
  void show_beta_intro_screen();
  QFrame* add_gapp_plan_card(QBoxLayout* parent);
  QFrame* create_gapp_detail_card(const QString& title, const QString& body);
  QLabel* add_testing_progress_card(QBoxLayout* parent, Qt::Alignment alignment = Qt::AlignLeft);
  // The background read's progress line in place of figures that would wait for it; it
  // follows the read and calls `when_read` once the read has ended.
  QLabel* add_history_reading_line(QBoxLayout* parent, const std::string& text,
                                   std::function<void()> when_read,
                                   Qt::Alignment alignment = Qt::AlignLeft);
  // The same line when the background read is under way on a long history, for a screen
  // whose figures would wait for it: true when it was added (the screen then reads
  // nothing and is built again by `rebuild`), false when the figures can be read now.
  bool add_history_reading_line_while_reading(QBoxLayout* parent, std::function<void()> rebuild,
                                              Qt::Alignment alignment = Qt::AlignLeft);
  std::vector<WizardPage> current_wizard_pages;
  QPixmap wizard_bg_image;
  void show_intro_wizard();
  void show_wizard_page();
  void apply_wizard_background();
  bool handle_wizard_space();  // true when the space was taken as "next page"
  void finish_wizard();
  void show_feedback_data_review_screen();
  void show_submission_package_review_screen();
  void show_beta_self_test_screen();
  void show_beta_self_test_report(const SessionFileChecks& session_file);
  QFrame* create_today_summary_card(QWidget* parent, const QString& title, const QString& body);

  void install_callback_error_hook();
  void build_frames();
  void connect_lesson_commands();
  void start_live_speed_timer();
  void connect_profile_summary();
  void bind_wizard_keys(bool bound);
  void rebuild_lesson_screen();

  // The tones play on their own thread into the sound device; both outlive the controller
  // that feeds them.
  AlsaToneSink tone_sink_;
  QueuedTonePlayer tone_player_{tone_sink_};
  // Every child object that calls into the controller (key capture, timers, the result
  // card's buttons) is destroyed in ~TypingApp, before the controller.
  std::unique_ptr<AppController> controller_;
  QStackedLayout* frames_ = nullptr;
  // The self-test's report box while it waits for the session file's checks; gone once
  // the typist leaves the screen, and the checks are then dropped.
  QPointer<QWidget> self_test_waiting_;
  bool destroyed_ = false;
  bool wizard_keys_bound_ = false;
  bool wizard_background_reported_ = false;  // a missing picture is said once per run
  QSize base_size_{1200, 750};               // the window size chosen, before scaling
};

}  // namespace ks
