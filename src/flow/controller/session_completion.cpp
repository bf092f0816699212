/*
 * Finishes a typed sentence for AppController. run takes the LearningState, analyses the capture's
 * keystroke, digraph and error logs, and appends the sentence record to the session store. Outside
 * a baseline check it then shows results, picks and displays the next sentence, and updates what
 * was learned. The steps share this object's members (slowest_, trends_, candidates_, statistics_
 * and others) and must run in run's order, since each reads what earlier ones set. A file failure
 * during analysis or saving returns early, with the typed text left on screen.
 */
#include "flow/controller/session_completion.hpp"

#include <optional>
#include <ostream>

#include "core/insights.hpp"
#include "core/recent_sessions.hpp"
#include "core/session_record.hpp"
#include "engine/adaptive_lesson.hpp"
#include "engine/candidate_target.hpp"
#include "engine/difficulty.hpp"
#include "engine/digraph_mastery.hpp"
#include "engine/fallback_target.hpp"
#include "engine/lesson_choosers.hpp"
#include "engine/lesson_decision_receipt.hpp"
#include "engine/lesson_mode.hpp"
#include "engine/magic_moment.hpp"
#include "engine/sentence_analysis.hpp"
#include "engine/sentence_record.hpp"
#include "flow/controller/app_controller.hpp"
#include "flow/rules/session_signals.hpp"
#include "flow/texts/colours.hpp"
#include "flow/texts/speed_text.hpp"
#include "records/recent_sessions_reader.hpp"
#include "records/unreadable_sessions.hpp"
#include "support/capitalize.hpp"
#include "support/files.hpp"
#include "support/pytext.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

// Passed both to the adaptive lesson chooser and to the decision receipt, so the receipt names the
// punctuation mode actually used.
constexpr const char* PUNCTUATION_MODE = "period_only";
// Each rhythm baseline list is trimmed toward 20 sessions, and the speed history toward the last 5
// speeds.
constexpr std::size_t BASELINE_LIST_LIMIT = 20;
constexpr std::size_t WPM_HISTORY_LIMIT = 5;

Json optional_json(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

// Drops a single oldest value per call: 21 values become 20, but 23 would become 22.
void drop_oldest_beyond(std::vector<double>& values, std::size_t limit) {
  if (values.size() > limit) values.erase(values.begin());
}

// The newest sessions' analysis; prints what the reading passed over, as reading the
// file from its end does.
Json recent_session_analysis(SessionStore& sessions, const std::string& user,
                             std::ostream& console) {
  // An unreadable file gives no analysis here; the record's own save then fails and
  // says so, since appending needs to read the file's end.
  const auto recent = or_when_unreadable(
      sessions.file(), console,
      [&] { return std::optional<RecentSessions>(read_recent_sessions(sessions, user)); },
      [] { return std::optional<RecentSessions>(); });
  // With no readable file the analysis is null; lesson mode choice receives it as is, and
  // print_results prints nothing for it.
  if (!recent) return nullptr;
  // One console line for each unparsable line the reading passed over.
  for (long long i = recent->unparsable_passed; i > 0; --i)
    console << "Skipped corrupted session log line." << std::endl;
  return analyze_recent_sessions(recent->newest);
}

}  // namespace

// The state comes in by value and leaves through every return, so the caller always gets it back,
// even after a failed save.
LearningState SessionCompletion::run(LearningState learned) {
  learned_ = std::move(learned);
  app_.console() << "ENTERED handle_session_complete\n";
  app_.write_debug_event("entered_handle_session_complete");
  app_.update_last_known_state("entered_handle_session_complete");
  // The background read keeps nothing when it fails, so the readings below read for
  // themselves and report their own failures; its failure is still worth a line.
  if (auto failure = app_.sessions().take_background_failure())
    app_.write_debug_event("session_file_read_ahead_failed", {{"error", *failure}});
  try {
    // Reading the profile's history can fail as the record's write can; either way the
    // sentence stays as typed for the next try, and nothing of it is stored yet.
    analyse_sentence();
    // Needs keystrokes_ and digraphs_ from analyse_sentence. The insight it picks also reads
    // confidence_, trends_ and repeated_, which analyse_sentence sets.
    judge_attempt();
  } catch (const FileError& e) {
    app_.report_completion_save_failure(e.what());
    // Returns before save_record, so nothing of this sentence is stored and the learning steps
    // after saving do not run.
    return std::move(learned_);
  }
  // save_record has already reported its failure.
  if (!save_record()) return std::move(learned_);
  record_statistics();
  // A baseline check grows only the speed history and keeps the statistics for the baseline
  // summary. Results, the next-sentence choice and the mastery update are skipped, and the rhythm
  // baseline lists are not trimmed.
  if (app_.state_.baseline_active) {
    learned_.wpm_history.push_back(statistics_.wpm_json());
    baseline_statistics_ = statistics_;
    return std::move(learned_);
  }
  // Order matters: show_results bumps session_count; choose_next_sentence reads
  // last_quick_feedback, which update_learning_state clears; show_next_sentence needs next_target_
  // and receipt_.
  show_results();
  choose_next_sentence();
  show_next_sentence();
  update_learning_state();
  return std::move(learned_);
}

void SessionCompletion::analyse_sentence() {
  AppState& s = app_.state_;
  digraphs_ = to_records(app_.capture_.digraph_log());
  slowest_ = analyze_digraphs(digraphs_);
  averages_ = current_pattern_averages(slowest_);
  trends_ = compare_pattern_averages(averages_, learned_.previous_digraph_averages);
  // A slow name counts as repeated when it was also among the last sentence's slowest, once each,
  // in this sentence's order. For example, last [th, he] and now [he, an] give [he].
  for (const SlowTransition& t : slowest_) slowest_names_.push_back(t.digraph);
  for (const std::string& name : slowest_names_)
    for (const SlowTransition& last : learned_.last_slowest)
      if (last.digraph == name) {
        repeated_.push_back(name);
        break;
      }
  // Reads the session file afresh, not the background read.
  const Json recent = recent_session_analysis(app_.sessions(), s.current_user, app_.console());
  // The run's first counted sentence (session_count 0) always gets general practice. Later ones
  // choose a mode from the slowest transitions and recent history.
  if (s.session_count >= 1) {
    LessonModeChoice choice = choose_lesson_mode_with_history(
        slowest_, recent, app_.random, app_.console(), app_.keyboard_layout().positions());
    mode_ = choice.mode;
    mode_scores_ = std::move(choice.scores);
  } else {
    mode_ = GENERAL_PRACTICE;
  }
  // Only an improving or stable pattern yields a confidence message, improving first; worsening
  // patterns give none.
  if (!trends_.improving.empty())
    confidence_ = get_confidence_message(learned_.digraph_mastery, trends_.improving.front());
  else if (!trends_.stable.empty())
    confidence_ = get_confidence_message(learned_.digraph_mastery, trends_.stable.front());
  keystrokes_ = to_records(app_.capture_.keystroke_log());
  signals_ = collect_session_signals(slowest_, mode_, app_.capture_.keystroke_log(),
                                     learned_.user_baselines, app_.keyboard_layout().positions());
}

void SessionCompletion::judge_attempt() {
  AppState& s = app_.state_;
  // A held completion uses the text stored when it was held; otherwise the current box text is
  // used.
  typed_ = held_ ? held_->typed : app_.typed_text();
  clean_ = typed_ == s.target_text;
  // Closes any error still open, so it is included among error_events before they are copied.
  app_.capture_.end_open_error();
  errors_ = to_records(app_.capture_.error_events());
  std::shared_ptr<const PatternHistoryItems> items;
  // History is loaded only if the analysis asks for it. A load failure is logged and treated as an
  // empty history instead of aborting completion. items lives outside the lambda so the span it
  // returns stays valid through the analysis call.
  const auto load_history = [&]() -> std::span<const PatternHistoryItem> {
    try {
      items = app_.sessions().pattern_history(s.current_user);
    } catch (const std::exception& error) {
      app_.event_log().write_debug_event("pattern_history_load_failed", {{"error", error.what()}});
      items = std::make_shared<const PatternHistoryItems>();
    }
    return *items;
  };
  SentenceAnalysis a = ks::analyse_sentence({keystrokes_, digraphs_, errors_, s.target_text},
                                            typed_, clean_, load_history, app_.event_log());
  duration_ = std::move(a.session_duration);
  pressure_ = std::move(a.error_pressure);
  error_summary_ = std::move(a.error_summary);
  quality_ = std::move(a.session_quality);
  summary_ = std::move(a.pattern_summary);
  history_ = std::move(a.pattern_history);
  candidates_ = std::move(a.pattern_candidates);
  // Profiles with no stats entry pass null.
  const Json no_stats = nullptr;
  const auto stats = s.profile_stats.find(s.current_user);
  const MagicMoment magic = find_candidate_magic_moment(
      {.candidates = candidates_,
       .saved_session_count = app_.count_sessions_for_profile(s.current_user),
       .profile_stats = stats == s.profile_stats.end() ? no_stats : *stats,
       .now = completion_time()},
      learned_.recent_magic_digraphs, app_.random, app_.event_log());
  // Only a non-empty stats update changes the profile stats and writes settings.
  if (!magic.stats_update.empty()) {
    apply_stats_update(s.profile_stats[s.current_user], magic.stats_update);
    app_.save_settings_keeping_changes();
  }
  // Runs after the magic moment because a magic line takes priority as the insight.
  choose_insight(magic.line);
}

// A held completion keeps the moment it was typed, so the record's timestamp and the magic-moment
// check use that moment, not the later save.
double SessionCompletion::completion_time() const {
  return held_ ? held_->completed_at : app_.clock.now();
}

void SessionCompletion::choose_insight(const std::optional<std::string>& magic_line) {
  // First non-empty wins: magic line, confidence message, first trend message, the first repeated
  // transition, and only then a generated insight.
  if (magic_line && !magic_line->empty())
    insight_ = *magic_line;
  else if (confidence_ && !confidence_->empty())
    insight_ = *confidence_;
  else if (!trends_.messages.empty() && !trends_.messages.front().empty())
    insight_ = trends_.messages.front();
  else if (!repeated_.empty())
    insight_ = "Still improving '" + repeated_.front() + "' transitions.";
  else
    insight_ = generate_insight(slowest_, keystrokes_, app_.random);
  if (LessonView* view = app_.lesson_view())
    view->set_status("Session Complete!\n" + insight_, kSuccessGreen);
}

bool SessionCompletion::save_record() {
  AppState& s = app_.state_;
  // The summary and history go into the record whole and are not needed after it, so
  // they are moved there; the saved event's figures are taken from them first.
  Json saved_details = {
      {"completed_clean", clean_},
      {"target_length", text_length(s.target_text)},
      {"typed_length", text_length(typed_)},
      {"session_duration", duration_},
      {"error_pressure", pressure_},
      {"session_quality", quality_.value("quality", Json())},
      {"meaningful_data_available", quality_.value("meaningful_data_available", Json())},
      {"primary_adaptation_usable", quality_.value("primary_adaptation_usable", Json())},
      {"completion_type", quality_.value("completion_type", Json())},
      {"pattern_summary_version", summary_.value("model_version", Json())},
      {"pattern_count", summary_.value("pattern_count", Json())},
      {"pattern_history_version", history_.value("model_version", Json())},
      {"pattern_history_pattern_count", history_.value("pattern_count", Json())},
      {"pattern_history_sessions_used", history_.value("historical_session_count", Json())},
      {"pattern_candidates_version", candidates_.value("model_version", Json())},
      {"pattern_candidate_count", candidates_.value("candidate_count", Json())}};
  // Failure of the append itself is caught here; the saved details were built beforehand because
  // summary_ and history_ are moved into the record.
  try {
    app_.sessions().append(
        build_sentence_record({.timestamp = completion_time(),
                               .user = s.current_user,
                               .target_text = s.target_text,
                               .final_typed_text = typed_,
                               .completed_clean = clean_,
                               .error_events = errors_,
                               .keystrokes = keystrokes_,
                               .digraphs = digraphs_,
                               .session_signals = signals_,
                               .lesson_decision_receipt = s.pending_lesson_decision_receipt},
                              {.session_duration = duration_,
                               .error_pressure = pressure_,
                               .error_summary = error_summary_,
                               .session_quality = quality_,
                               .pattern_summary = std::move(summary_),
                               .pattern_history = std::move(history_),
                               .pattern_candidates = candidates_}));
  } catch (const FileError& e) {
    // The sentence stays on screen as typed, so the next key completes it again.
    app_.report_completion_save_failure(e.what());
    return false;
  }
  // Everything from here runs only after the append succeeded.
  app_.completion_saved();
  app_.write_debug_event("typing_session_saved", saved_details);
  app_.update_last_known_state("typing_session_saved");
  s.lesson_completed_this_run = true;
  // Counts the target's length, not what was typed.
  app_.record_completed_characters_for_current_user(
      static_cast<long long>(text_length(s.target_text)));
  return true;
}

void SessionCompletion::record_statistics() {
  app_.console() << "AFTER FILE WRITE\n"
                 << dumps_indent(keystrokes_, 4) << "\n"
                 << dumps_indent(digraphs_, 4) << "\n";
  // Statistics come from the keystroke records and the capture's error latencies.
  statistics_ = session_statistics(keystrokes_, app_.capture_.error_latencies(), app_.event_log(),
                                   app_.console());
  // Each session adds its raw averages; the lists are trimmed in show_results, which baseline
  // checks skip.
  learned_.user_baselines.flight_time.push_back(statistics_.avg_flight);
  learned_.user_baselines.space_time.push_back(statistics_.avg_space_time);
  learned_.user_baselines.punctuation_time.push_back(statistics_.avg_punctuation_time);
}

void SessionCompletion::show_results() {
  AppState& s = app_.state_;
  drop_oldest_beyond(learned_.user_baselines.flight_time, BASELINE_LIST_LIMIT);
  drop_oldest_beyond(learned_.user_baselines.space_time, BASELINE_LIST_LIMIT);
  drop_oldest_beyond(learned_.user_baselines.punctuation_time, BASELINE_LIST_LIMIT);
  const Json wpm = statistics_.wpm_json();
  wpm_text_ = speed_text(wpm);
  app_.show_final_speed(wpm_text_);
  learned_.wpm_history.push_back(wpm);
  // The sixth speed pushes out the oldest, so the history holds the last five.
  if (learned_.wpm_history.size() > WPM_HISTORY_LIMIT)
    learned_.wpm_history.erase(learned_.wpm_history.begin());
  const double speed = statistics_.wpm_or_zero();
  // The run's first measured sentence sets baseline_wpm, and later changes are relative to it:
  // baseline 40 and speed 46 give a change of 6. An unmeasurable first speed sets it to 0.
  if (!learned_.baseline_wpm) learned_.baseline_wpm = speed;
  const std::string detail =
      "Slowest transitions: " + py_repr(Json(slowest_names_)) +
      "\nWPM Change: " + format_speed_change(speed - *learned_.baseline_wpm) +
      "\nRecent WPM: " + format_recent_speeds(learned_.wpm_history);
  LessonView* view = app_.lesson_view();
  if (view) view->set_detail_text(detail);
  app_.check_layout_match(app_.capture_.keystroke_log(), s.target_text);
  // At most the three slowest names feed the coach panel.
  std::vector<std::string> top(
      slowest_names_.begin(),
      slowest_names_.begin() + static_cast<long>(std::min<std::size_t>(3, slowest_names_.size())));
  app_.update_coach_panel({.status = insight_,
                           .wpm = wpm_text_,
                           .pattern = top.empty() ? "Typing rhythm." : join(top, ", "),
                           .errors = error_summary_});
  print_results();
  // Clearing the box, resetting the typing start and bumping session_count prepare the next
  // sentence; the count makes later sentences choose a lesson mode from history.
  if (view) view->clear_input();
  app_.capture_.reset_typing_start();
  ++s.session_count;
}

void SessionCompletion::print_results() const {
  const AppState& s = app_.state_;
  app_.console() << "\nTop Slowest Digraphs:\n"
                 << dumps_indent(slowest_transitions_to_json(slowest_), 4) << "\n";
  // Reads the session file again, now including the record just appended.
  const Json recent = recent_session_analysis(app_.sessions(), s.current_user, app_.console());
  if (!recent.is_null())
    app_.console() << "\nRECENT SESSION ANALYSIS:\n" << dumps_indent(recent, 4) << "\n";
}

void SessionCompletion::choose_next_sentence() {
  AppState& s = app_.state_;
  // The fallback comes from this sentence's trends and mastery; pattern candidates may replace it
  // as the final target.
  fallback_target_ =
      choose_target_digraph({.slowest = slowest_,
                             .worsening = trends_.worsening,
                             .stable = trends_.stable,
                             .improving = trends_.improving},
                            learned_.digraph_mastery, learned_.recent_target_digraphs, app_.random);
  final_target_ = choose_target_pattern_from_candidates(candidates_, fallback_target_,
                                                        learned_.recent_target_digraphs,
                                                        app_.random, app_.event_log());
  app_.console() << "FALLBACK TARGET DIGRAPH: " << py_str(optional_json(fallback_target_)) << "\n"
                 << "FINAL TARGET DIGRAPH: " << py_str(optional_json(final_target_)) << "\n";
  // Difficulty is chosen from statistics, trends and error pressure, then shifted by the learner's
  // last quick feedback.
  difficulty_ =
      adjust_difficulty_with_feedback(choose_difficulty_level({.statistics = statistics_,
                                                               .worsening = trends_.worsening,
                                                               .improving = trends_.improving,
                                                               .stable = trends_.stable,
                                                               .error_pressure = pressure_}),
                                      s.last_quick_feedback);
  app_.console() << "CHOSEN DIFFICULTY: " << difficulty_ << "\nERROR PRESSURE: " << pressure_
                 << "\n";

  completed_target_ = s.target_text;
  LessonChoosers choosers{app_.library, learned_.recent_sentences, app_.random};
  const std::string level = " (" + capitalize(difficulty_) + ")";
  // "too_repetitive" feedback overrides the lesson mode: the next sentence is a fresh general
  // lesson chosen against the one just completed.
  if (s.last_quick_feedback == "too_repetitive") {
    next_target_ = choosers.get_fresh_general_lesson(completed_target_);
    lesson_type_ = "Lesson Type: Fresh General Practice";
  } else if (mode_ == GENERAL_PRACTICE) {
    next_target_ = choosers.get_lesson_by_difficulty(difficulty_);
    lesson_type_ = "Lesson Type: General Practice" + level;
  } else {
    next_target_ = get_adaptive_lesson(choosers, app_.event_log(),
                                       {.slowest = slowest_,
                                        .lesson_mode = mode_,
                                        .mode_scores = mode_scores_,
                                        .punctuation_mode = PUNCTUATION_MODE,
                                        .target_pattern = final_target_,
                                        .difficulty = difficulty_});
    // Any adaptive mode other than movement or pattern focus is labelled flow practice.
    lesson_type_ = mode_ == MOVEMENT_FOCUS  ? "Lesson Type: Movement" + level
                   : mode_ == PATTERN_FOCUS ? "Lesson Type: Pattern Focus" + level
                                            : "Lesson Type: Flow Practice" + level;
  }
  if (LessonView* view = app_.lesson_view()) view->set_lesson_type_text(lesson_type_);
  receipt_ = build_lesson_decision_receipt({.completed_lesson_text = completed_target_,
                                            .next_lesson_text = next_target_,
                                            .lesson_mode = mode_,
                                            .mode_scores = mode_scores_,
                                            .difficulty = difficulty_,
                                            .punctuation_mode = PUNCTUATION_MODE,
                                            .fallback_target = fallback_target_,
                                            .final_target = final_target_,
                                            .pattern_candidates = candidates_,
                                            .session_quality = quality_},
                                           app_.clock);
  // The receipt waits in state and is saved with the next sentence's record, which is the sentence
  // it explains.
  s.pending_lesson_decision_receipt = receipt_;
}

void SessionCompletion::show_next_sentence() {
  AppState& s = app_.state_;
  // The capture is kept here and cleared only at the end of run, in update_learning_state.
  app_.start_sentence(next_target_, /*keep_capture=*/true);
  if (LessonView* view = app_.lesson_view()) view->set_prompt_text(s.target_text);
  // Empty typed text resets the prompt colouring and keyboard highlight for the new target.
  app_.update_prompt_colors("");
  app_.update_keyboard_highlight("");
  app_.write_debug_event("next_lesson_displayed",
                         {{"new_target_text", s.target_text},
                          {"lesson_type", lesson_type_},
                          {"fallback_target_digraph", optional_json(fallback_target_)},
                          {"final_target_digraph", optional_json(final_target_)},
                          {"candidate_targeting_version", "candidate_targeting_v1"},
                          {"lesson_decision_receipt", receipt_}});
  app_.result_cards.show_lesson_result_card(statistics_, pressure_, error_summary_, insight_,
                                            clean_, duration_, slowest_names_);
  app_.update_last_known_state("next_lesson_displayed");
}

void SessionCompletion::update_learning_state() {
  AppState& s = app_.state_;
  // Mastery moves from this sentence's improving, stable and worsening patterns.
  update_digraph_mastery(learned_.digraph_mastery, trends_.improving, trends_.stable,
                         trends_.worsening);
  app_.capture_.clear();
  // These become the comparison base for the next sentence's repeated transitions and trends.
  learned_.last_slowest = slowest_;
  learned_.previous_digraph_averages = averages_;
  // Cleared after use, so quick feedback steers only one next-sentence choice.
  clear_last_quick_feedback(s.last_quick_feedback);
}

}  // namespace ks
