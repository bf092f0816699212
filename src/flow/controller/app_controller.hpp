#pragma once
// The application's logic without widgets: it owns the state, writes the local records
// and talks to the window and the lesson screen through ShellWindow and LessonView.
// Its operations keep the names the rest of the system knows them by.
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/keyboard_layout.hpp"
#include "core/keystroke_capture.hpp"
#include "core/lesson_library.hpp"
#include "core/sentence_capture.hpp"
#include "flow/controller/app_state.hpp"
#include "flow/controller/intro_wizard.hpp"
#include "flow/controller/learning_state.hpp"
#include "flow/controller/session_completion.hpp"
#include "flow/rules/display_options.hpp"
#include "flow/rules/live_coaching.hpp"
#include "flow/rules/result_cards.hpp"
#include "flow/services/timers.hpp"
#include "flow/services/tone_player.hpp"
#include "flow/views/key_input.hpp"
#include "flow/views/lesson_view.hpp"
#include "flow/views/shell_window.hpp"
#include "records/beta_self_test.hpp"
#include "records/debug_log.hpp"
#include "records/feedback_submit.hpp"
#include "records/session_records.hpp"
#include "records/today_summary.hpp"
#include "support/clock.hpp"
#include "support/json.hpp"
#include "support/random.hpp"

namespace ks {

// Lines of the guide panel to replace; lines left empty stay as they are.
struct CoachPanelUpdate {
  std::optional<std::string> focus{};
  std::optional<std::string> status{};
  std::optional<std::string> wpm{};
  std::optional<std::string> pattern{};
  std::optional<std::string> errors{};
};

class AppController {
 public:
  // Creates the state with its defaults (settings not loaded yet). Console lines (the
  // diagnostic prefixes and blocks) go to `console`.
  AppController(std::filesystem::path data_folder, Clock& clock, Random& random,
                ShellWindow& window, DeveloperMode developer_mode = DeveloperMode::off,
                std::ostream& console = std::cout);
  AppController(const AppController&) = delete;
  AppController& operator=(const AppController&) = delete;

  // What the screens show; they change it only through the commands below.
  const AppState& state() const { return state_; }
  // What the engine has learned across this run's sentences.
  const LearningState& learning() const { return learning_; }
  LessonLibrary library;
  Clock& clock;
  Random& random;
  // Result cards after regular sentences; the ui attaches the card's windows.
  ResultCards result_cards{*this};

  // Start-up, in the order the window's constructor calls them.
  void load_settings();
  void attach_lesson_view(LessonView& view);  // once the lesson screen exists
  // The timers of the baseline check's closing screen; until attached, timers that run
  // on this controller's clock (nothing fires them unless someone calls run_due).
  void attach_timers(Timers& timers) { timers_ = &timers; }
  const std::string& choose_first_sentence();  // sets target_text
  void record_app_started();
  // Start-up and a change of profile read the session file in the background, so the
  // next completion finds the saved-session count, history and recent sessions ready;
  // this waits until that read is done.
  void wait_for_session_file_reads() { sessions_.wait_for_background_read(); }
  // While that read is under way on a history large enough to keep a screen waiting,
  // the line a screen shows instead of the figures it would wait for ("Reading your
  // practice history… 38%"); nullopt when the screen can read what it needs at once.
  std::optional<std::string> history_reading_text() const;
  // The one owner of the session file.
  SessionRecords& sessions() { return sessions_; }

  std::ostream& console() { return console_; }

  // Debug log and last-known state.
  EventLog& event_log() { return debug_log_; }
  void write_debug_event(const std::string& event_type, const Json& details = Json::object());
  void update_last_known_state(const std::string& reason);
  std::vector<Json> load_debug_events() const;
  Json load_last_known_state() const;
  void handle_app_close();
  void log_ui_callback_exception(const std::string& exception_type,
                                 const std::string& exception_message,
                                 const std::string& traceback);

  // Settings and display options.
  // Tells the typist once, in message boxes, what start-up found wrong: the settings
  // file damaged (and where it was kept) or unreadable, the practice history
  // unreadable. The window calls it once shown.
  void show_start_notices();
  void toggle_sound_from_coach();
  void set_window_size(const std::string& label, const std::string& size_text);

  // Keyboard layout. The layout in use follows the system's (set by the window at
  // start-up and on every switch; nullopt where the platform gives none, with `problem`
  // saying why when it could not be read) unless Options chose one (keyboard_layout).
  // Anything unreadable falls back to US with one console line. Each change of the
  // layout in use is logged as keyboard_layout_detected.
  const KeyboardLayout& keyboard_layout() const { return keyboard_layout_; }
  void set_system_keyboard_layout(std::optional<KeyboardLayout> system,
                                  const std::string& problem = "");
  // "" follows the system, else a layout name such as "fr(bepo)"; saves the settings.
  void choose_keyboard_layout(const std::string& choice);
  // "Keyboard layout: Follow system (French)" or "Keyboard layout: German (Neo 2)".
  std::string keyboard_layout_caption() const;
  void toggle_finger_colours();

  // Profiles and counters.
  void update_current_user(const std::string& name);
  void select_profile(const std::string& name);
  // Returns the text for the create-profile screen's status label.
  std::string create_profile_from_entry(const std::string& entry_text);
  void delete_current_profile();
  void perform_delete_current_profile(const std::string& name);
  long long count_sessions_for_profile(const std::string& name);
  void record_key_press_for_current_user();
  void record_backspace_for_current_user();
  void record_completed_characters_for_current_user(long long count);
  void record_quick_feedback_for_current_user(const std::string& feedback_type);
  // Prints the current profile's summary on the console when a profile is selected or
  // created; set by the summaries, which own that report.
  std::function<void()> print_current_profile_summary;

  // First screens: beta intro, start-here prompt, feedback hint, practice plan.
  void continue_to_keystave();         // stores beta_intro_seen
  void mark_start_here_prompt_seen();  // the prompt shows on one start screen only
  void record_feedback_hint_shown(const std::string& button_text);
  // Stores feedback_hint_seen and logs the source; false when it was already dismissed.
  bool dismiss_feedback_hint(const std::string& source = "unknown");
  const Json& build_today_route();  // the plan for the focus and stage, kept in today_route
  // The testing-progress card of the current profile, read afresh from the session file.
  std::string format_testing_progress_text();

  // Options screen: each changes its setting and saves; the window redraws the screen.
  void toggle_sound();
  void toggle_visual_feedback();
  // The drop-downs' choices, applied by the buttons below.
  void select_window_size(const std::string& choice);
  void select_ui_scale(const std::string& choice);
  // Applies selected_window_size; false when it is not one of the choices.
  bool apply_window_size();

  // Display options: each stores its choice, saves and has the window apply the new look
  // at once. The UI scale applied is ui_scale_label (selected_ui_scale is the drop-down's
  // choice until applied). A choice that is none of the options is ignored.
  void apply_ui_scale();
  void choose_theme(const std::string& choice);
  void choose_typing_marks(const std::string& choice);
  void choose_lesson_font(const std::string& choice);
  void choose_spoken_feedback(const std::string& choice);
  // The window says whether a screen reader (or another assistive technology) listens;
  // while spoken feedback is not chosen, that decides whether the lesson speaks.
  void set_assistive_technology_active(bool active) { assistive_technology_ = active; }
  DisplayOptions display_options() const;

  // The intro wizard's pages, over wizard_step and the nickname (see flow/intro_wizard).
  void begin_wizard() { state_.wizard_step = 0; }
  WizardMove next_wizard_page(const std::vector<WizardPage>& pages,
                              const std::optional<std::string>& entry_text);
  WizardMove previous_wizard_page();

  // A confirmed upload of the test data, kept in the profile's counters and saved.
  void record_successful_submission(const std::string& user, const std::string& submission_id);

  // What the screens over the typist's records show; every call reads the files again
  // (through the kept per-file tables).
  std::string current_profile_summary_text() const;
  std::string profile_overview_text() const;
  std::string profile_baseline_text() const;
  std::string advanced_stats_text() const;
  std::string my_data_text() const;
  FeedbackForm submit_general_feedback(const std::string& feedback_type, FeedbackForm form);

  // The developer screens' texts, built afresh on every call. The self-test runs all its
  // checks again and writes its debug event each time.
  std::string feedback_review_overview_text() const;
  std::string feedback_review_preview_text() const;
  std::string submission_package_review_text() const;
  std::string build_beta_self_test_report();
  // The self-test reads the whole session file: on the store's thread, after what runs
  // there, and `done` is called there with what it found (the window hands that to its
  // own thread and builds the report from it).
  void read_beta_self_test_session_file(std::function<void(SessionFileChecks)> done);
  std::string build_beta_self_test_report(const SessionFileChecks& session_file);

  // Today's learning summary of the current profile, "today" from the clock.
  TodayFacts today_facts();
  bool has_today_learning_summary();
  Json build_today_learning_story_data();
  std::string build_today_learning_summary_text();
  // True once per run, after a lesson was completed in this run and while today has
  // sessions; marks the summary hint as shown.
  bool take_today_summary_hint();

  // Lesson screen.
  LessonView* lesson_view() const { return view_; }
  // The input box's content without surrounding white space; "" before the screen exists.
  std::string typed_text() const;

  // Keystroke capture: the input box's press and release handlers. The press handler
  // runs before the box applies the key, the release handler after.
  void key_pressed(const KeyInput& key);
  void check_text(const KeyInput& key);
  // An input method's commit into the box (a dead key composed with the next key): the
  // press of the one character it brings, before the box applies it. The base key's
  // release, whose press went to the input method, is its release.
  void character_composed(const std::string& text);
  // The keys of the sentence in the prompt so far.
  const SentenceCapture& capture() const { return capture_; }
  // A completed sentence waits for the read-ahead of a long history to end (see
  // handle_session_complete); until then keys are ignored and the box is closed.
  bool completion_held() const { return held_completion_.has_value(); }
  // Where the release handler's tones go; silent unless the application attaches a player.
  void set_tone_player(TonePlayer& player) { tones_ = &player; }
  // When the release handler last had a remark built; it asks again 0.75 s later.
  double last_feedback_time() const { return last_feedback_time_; }

  // The baseline check: three fixed prompts typed through the ordinary completion, which
  // hands each prompt's statistics over here; then the closing screen with its timed
  // status lines and the ready message with the "Start Adaptive Lessons" button.
  // A check rests on its own three prompts alone: starting one forgets what an earlier
  // check of this run collected.
  void start_baseline_check();
  void show_baseline_complete_screen();
  // One of the quick feedback screen's six buttons: the kind steers the next lesson
  // choice once, is counted for the profile and saved with the note.
  FeedbackForm submit_quick_feedback(const std::string& feedback_type, FeedbackForm form);

  // Live marking for a typed text (the input box without surrounding white space).
  // Those that look at the box as well read it from the view.
  void update_prompt_colors(const std::string& typed);
  void mark_input_box(const std::string& typed);
  void update_keyboard_highlight(const std::string& typed);
  void update_live_wpm(const std::string& typed);
  void update_live_wpm_display();  // the 50 ms speed timer's tick
  // The final-speed display: the sentence's speed under "Final WPM" until ended.
  void show_final_speed(const std::string& wpm_text);

 private:
  // Prints the profile summary now, or once the read-ahead of a long history has ended:
  // printing it meanwhile would read the whole file on the window's thread.
  void print_profile_summary_once_read();
  // What the beta self-test reads: this program's folder, profile, store and log.
  BetaSelfTestSources self_test_sources();
  // Does nothing while the settings file could not be read at start-up, so a file
  // the program knows nothing about is never saved over.
  void save_settings();  // throws FileError
  // Saves, or prints why not; the changes stay in memory and go out with the next save.
  void save_settings_keeping_changes();
  // After each sentence: five sentences in a row whose slips look like another layout's
  // keys bring one notice in the guide panel, once per run; it stays until the layout
  // changes.
  void check_layout_match(const std::vector<KeystrokeEntry>& log, const std::string& target);
  Json current_profile_summary() const;
  TodayFacts today_facts_of(const std::string& today) const;
  void update_coach_panel(const CoachPanelUpdate& update);
  // Runs when the typed text reaches the target's length. While the read-ahead still
  // reads a history long enough to show its progress, completion's readings would wait
  // for it (or read the whole file again) on this thread: the sentence is held as typed,
  // the status shows the reading's progress, and a timer runs the completion once the
  // read-ahead has ended.
  void handle_session_complete();
  void run_completion(std::optional<CompletedSentence> held);
  void hold_completion();
  void poll_held_completion();
  void run_held_completion();
  // Runs a held completion at once, waiting for the read-ahead first: before the window
  // closes, the profile changes or the baseline check starts again.
  void settle_held_completion();
  // A completion whose record could not be written: the error box shows once per run of
  // failures (not at every key that completes the sentence again); the typed attempt
  // stays and the next completion tries again.
  void report_completion_save_failure(const std::string& error);
  void completion_saved() { completion_save_failure_shown_ = false; }
  void handle_baseline_complete(const SessionStatistics& statistics);
  void show_adaptive_ready_message();
  // The first adaptive sentence, from the last quick feedback or the practice focus.
  void start_adaptive_lessons();
  void pulse_correct();
  void pulse_incorrect();
  void end_final_speed_display();

  // The sentence in the prompt becomes `target`: a fresh capture of its keys, a new
  // lesson id, and live coaching forgets its last remark.
  // `keep_capture`: completion still reports the finished sentence's capture (the
  // last-known state at "next_lesson_displayed") and clears it once it has learned.
  void start_sentence(const std::string& target, bool keep_capture = false);
  bool accepts_typing() const;
  void save_key_counters();
  void check_backspace_release(double release_time);
  void offer_live_feedback();
  void check_completion(const std::string& typed);
  void show_live_speed(const std::string& typed, double now);
  void show_baseline_prompt();
  void cancel_baseline_timers();
  // Opens or closes the input box; while it is closed there is nothing to type, so no
  // key is lit and the prompt keeps its message.
  void set_typing_open(bool open);
  void apply_keyboard_layout();
  void display_options_changed();
  // After each released character key and at a completed sentence: what a screen
  // reader hears, by the spoken-feedback option.
  void announce_typing(const std::string& box);
  void announce_completion(const std::string& wpm_text);
  // The release handler reads the box once and hands its content (`box`) on.
  void update_last_known_state(const std::string& reason, std::string typed);
  void mark_input_box(const std::string& typed, const std::string& box);
  void update_keyboard_highlight(const std::string& typed, const std::string& box);

  // What live marking needs of the sentence in the prompt, worked out again only when the
  // sentence, the layout or the finger-colour choice changes, not at every key: the
  // sentence's characters and, for each of them, the way to it and the guide panel's key
  // line.
  struct PromptKeys {
    std::string target;
    unsigned layout_version = 0;
    bool finger_colours = false;
    bool built = false;
    std::u32string characters;
    std::size_t length = 0;             // text_length(target)
    std::vector<const KeyPath*> paths;  // null where the layout types no such character
    std::vector<std::string> hints;
  };
  const PromptKeys& prompt_keys();

  friend class SessionCompletion;
  friend class ResultCards;
  // Tests arrange states no command reaches through it; it is defined only in tests/.
  friend struct StateSeam;

  AppState state_;
  LearningState learning_;
  SentenceCapture capture_;
  double last_feedback_time_ = 0;
  ShellWindow& window_;
  std::ostream& console_;
  LessonView* view_ = nullptr;
  ClockTimers own_timers_{clock};
  Timers* timers_ = &own_timers_;
  std::vector<Timers::Id> baseline_timers_;  // the closing screen's pending steps
  struct HeldCompletion {
    CompletedSentence sentence;
    Timers::Id poll = 0;
  };
  std::optional<HeldCompletion> held_completion_;
  // The console's profile summary waiting for the read-ahead of a long history.
  std::optional<Timers::Id> summary_print_poll_;
  DebugLog debug_log_;
  AppLiveCoach live_coach_{*this};
  LiveCoach* coach_ = &live_coach_;
  SilentTonePlayer silent_tones_;
  TonePlayer* tones_ = &silent_tones_;
  bool completion_save_failure_shown_ = false;
  bool typing_open_ = true;  // false from the baseline's closing screen to the next lesson
  bool settings_unwritable_ = false;
  std::vector<std::pair<std::string, std::string>> start_notices_;  // title, text
  KeyboardLayout keyboard_layout_;
  std::string keyboard_layout_source_;  // "system", "options", "default" or "fallback"
  std::optional<KeyboardLayout> system_layout_;
  std::string system_layout_problem_;
  unsigned keyboard_layout_version_ = 0;  // counts the layouts put in keyboard_layout_
  PromptKeys prompt_keys_;                // its ways point into keyboard_layout_
  int layout_mismatch_run_ = 0;
  bool layout_notice_given_ = false;
  bool layout_notice_showing_ = false;  // in the guide panel's key line, until a switch
  bool assistive_technology_ = false;
  // Last, so its background read is stopped and joined before anything else goes.
  // Its readings keep what they read; reading through a const controller is still
  // only reading.
  mutable SessionRecords sessions_;
};

}  // namespace ks
