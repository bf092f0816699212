#include "ui/typing_app.hpp"

#include <QAccessible>
#include <QLayout>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "records/summary_profile.hpp"
#include "ui/guarded.hpp"
#include "ui/key_capture.hpp"
#include "ui/keystave_application.hpp"
#include "ui/result_card_host.hpp"
#include "ui/screens/screen_parts.hpp"
#include "ui/screens/submit_test_data_screen.hpp"
#include "ui/style.hpp"
#include "ui/system_keyboard_layout.hpp"
#include "ui/window_geometry.hpp"
#include "ui/window_icon.hpp"

namespace ks {

TypingApp::TypingApp(const std::filesystem::path& data_folder, Clock& clock, Random& random,
                     DeveloperMode developer_mode, std::ostream& console, QWidget* parent)
    : QMainWindow(parent) {
  setWindowTitle("KeyStave Beta");
  controller_ =
      std::make_unique<AppController>(data_folder, clock, random, *this, developer_mode, console);
  controller_->set_tone_player(tone_player_);
  connect_profile_summary();
  install_callback_error_hook();
  set_window_icon(this, console);
  // An explicit minimum keeps the screens' contents from dictating the window size: the
  // chosen size always applies, and content that does not fit is cut off.
  setMinimumSize(400, 300);
  resize_window(1200, 750);
  set_background(this, kScreenBg);
  build_frames();
  controller_->load_settings();
  controller_->set_assistive_technology_active(QAccessible::isActive());
  set_display_look(controller_->display_options());
  resize_window(base_size_.width(), base_size_.height());
  controller_->build_today_route();
  controller_->choose_first_sentence();
  lesson_frame = new LessonScreen(state(), tooltips);
  frames_->addWidget(lesson_frame);
  show_feedback_hint_if_needed();
  controller_->attach_lesson_view(*lesson_frame);
  controller_->attach_timers(lesson_timers);
  controller_->result_cards.attach_view(*new ResultCardHost(*this, controller_->result_cards));
  controller_->update_keyboard_highlight("");
  connect_lesson_commands();
  new KeyCapture(lesson_frame->input_box, *controller_);
  // The background read of the history starts before the first screen, which then shows
  // its progress rather than reading the file itself.
  controller_->record_app_started();
  if (state().beta_intro_seen) {
    show_start_screen();
  } else {
    show_beta_intro_screen();
  }
  new SystemKeyboardLayout(*controller_, this);
  QTimer::singleShot(0, this, guarded(this, [this] { controller_->show_start_notices(); }));
  start_live_speed_timer();
}

// Runs for the whole life of the window, also while other screens are shown.
void TypingApp::start_live_speed_timer() {
  live_speed_timer = new QTimer(this);
  live_speed_timer->setInterval(50);
  connect(live_speed_timer, &QTimer::timeout, this,
          guarded(live_speed_timer, [this] { controller_->update_live_wpm_display(); }));
  live_speed_timer->start();
}

void TypingApp::connect_profile_summary() {
  controller_->print_current_profile_summary = [this] {
    AppController& app = *controller_;
    print_current_profile_summary(ProfileSummarySources{
        .data_folder = app.state().data_folder,
        .current_user = app.state().current_user,
        .profile_stats = app.state().profile_stats,
        .profile_baselines = app.state().profile_baselines,
        .count_sessions_for_profile =
            [&app](const std::string& name) { return app.count_sessions_for_profile(name); },
        .console = app.console(),
    });
  };
}

TypingApp::~TypingApp() {
  if (auto* application = KeyStaveApplication::instance()) {
    application->set_callback_error_hook(nullptr);
  }
  tone_player_.stop();
  // Child widgets and objects go now, while the controller they call into still exists;
  // the window's own layout stays for QMainWindow to delete.
  const QObjectList children = this->children();  // a copy: deleting edits the list
  for (QObject* child : children) {
    if (!qobject_cast<QLayout*>(child)) delete child;
  }
}

void TypingApp::install_callback_error_hook() {
  if (auto* application = KeyStaveApplication::instance()) {
    application->set_callback_error_hook([this](const ErrorReport& report) {
      controller_->log_ui_callback_exception(report.exception_type, report.exception_message,
                                             report.traceback);
    });
  }
}

void TypingApp::build_frames() {
  auto* central = new QWidget;
  frames_ = new QStackedLayout(central);
  start_frame = new QFrame;
  start_frame->setObjectName("start_frame");
  wizard_frame = new QFrame;
  wizard_frame->setObjectName("wizard_frame");
  for (QFrame* frame : {start_frame, wizard_frame}) {
    set_background(frame, kScreenBg);
    frames_->addWidget(frame);
  }
  setCentralWidget(central);
}

void TypingApp::connect_lesson_commands() {
  GuidePanel* panel = lesson_frame->coach_panel;
  connect(panel->coach_sound_button, &QPushButton::clicked, this,
          guarded(panel->coach_sound_button, [this] { controller_->toggle_sound_from_coach(); }));
  connect(panel->coach_result_card_button, &QPushButton::clicked, this,
          guarded(panel->coach_result_card_button,
                  [this] { controller_->result_cards.toggle_result_cards_from_coach(); }));
  connect(panel->coach_feedback_button, &QPushButton::clicked, this,
          guarded(panel->coach_feedback_button, [this] { show_quick_feedback_placeholder(); }));
  connect(lesson_frame->back_to_start_button, &QPushButton::clicked, this,
          guarded(lesson_frame->back_to_start_button, [this] { return_to_start(); }));
}

QWidget* TypingApp::shown_frame() const { return frames_->currentWidget(); }

void TypingApp::show_lesson_screen() {
  tooltips.hide_tooltip();
  // The page is given its focus before it shows: the switch then hands the keyboard
  // straight to the input box, not first to the panel's first button.
  lesson_frame->focus_input();
  frames_->setCurrentWidget(lesson_frame);
  lesson_frame->focus_input();
}

void TypingApp::start_baseline_check() {
  show_lesson_screen();
  controller_->start_baseline_check();
}

void TypingApp::return_to_start() {
  bind_wizard_keys(false);
  lesson_frame->clear_input();
  controller_->update_prompt_colors("");
  controller_->update_keyboard_highlight("");
  show_start_screen();
}

SubmitTestDataScreen* TypingApp::show_submit_test_data_screen() {
  // Its testing summary is summed over the whole history: while that is still being
  // read, the page shows how far it has come and is built once it is done.
  if (controller_->history_reading_text()) {
    QVBoxLayout* page = switch_to_start_frame();
    add_spaced(page, make_label({.text = "Submit Test Data", .size = 28, .style = FontStyle::bold}),
               {20, 6});
    add_current_user_badge(page);
    add_history_reading_line_while_reading(
        page, [this] { show_submit_test_data_screen(); }, Qt::AlignHCenter);
    page->addStretch(1);
    add_bottom_utility_bar(
        page, [this] { show_my_data_screen(); }, "Back", true, {}, "Back",
        [this] { show_submit_test_data_screen(); });
    screen_parts::name_by_text(start_frame);
    return nullptr;
  }
  QVBoxLayout* layout = switch_to_start_frame(FrameScroll::none);
  auto* screen = new SubmitTestDataScreen(*this, submission_service, start_frame);
  layout->addWidget(screen, 1);
  return screen;
}

void TypingApp::destroy_window() {
  destroyed_ = true;
  lesson_timers.cancel_all();
  hide();
  QCoreApplication::quit();
}

void TypingApp::closeEvent(QCloseEvent* event) {
  if (!destroyed_) controller_->handle_app_close();
  event->accept();
}

// The window manager's frame is known only once the window is on the screen; then the
// window, frame included, is fitted into the screen's available area.
void TypingApp::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  QTimer::singleShot(0, this, guarded(this, [this] { keep_within_screen(this); }));
}

void TypingApp::relabel_current_user_badges(const std::string& text) {
  QList<QPointer<QLabel>> live;
  for (const auto& badge : current_user_badges) {
    if (!badge) continue;
    set_shown_text(badge, QString::fromStdString(text));
    live.append(badge);
  }
  current_user_badges = live;
}

namespace {

// The standard message boxes, built by hand so that they take the look.
int run_message_box(QWidget* parent, QMessageBox::Icon icon, const std::string& title,
                    const std::string& text, QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, QString::fromStdString(title), QString::fromStdString(text), buttons,
                  parent);
  style_message_box(&box);
  return box.exec();
}

}  // namespace

void TypingApp::show_info(const std::string& title, const std::string& text) {
  run_message_box(this, QMessageBox::Information, title, text, QMessageBox::Ok);
}

void TypingApp::show_error(const std::string& title, const std::string& text) {
  run_message_box(this, QMessageBox::Critical, title, text, QMessageBox::Ok);
}

bool TypingApp::ask_yes_no(const std::string& title, const std::string& text) {
  return run_message_box(this, QMessageBox::Question, title, text,
                         QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace ks
