#pragma once
// Everything between two sentences, in its fixed order: analyse the sentence, save its
// record, show the results, choose and show the next sentence with the reasons for the
// choice, then move the run's learning state on. Later steps read what earlier ones
// wrote, and the engine's answers depend on whether the record is already saved.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/typing_statistics.hpp"
#include "flow/controller/learning_state.hpp"
#include "flow/rules/session_trends.hpp"
#include "support/json.hpp"

namespace ks {

class AppController;

// A sentence whose completion was held: the box's text and the clock when it completed,
// so that the record is the one an immediate completion would have saved.
struct CompletedSentence {
  std::string typed;
  double completed_at = 0;
};

class SessionCompletion {
 public:
  // Without `held`, the sentence is the box's text now and the record is stamped when
  // it is saved.
  explicit SessionCompletion(AppController& app, std::optional<CompletedSentence> held = {})
      : app_(app), held_(std::move(held)) {}
  // Runs the sequence on what the run has learned so far and returns what it has learned
  // with this sentence. A record that cannot be saved leaves the sentence as typed.
  LearningState run(LearningState learned);
  // Set when the sentence was one of the baseline check's prompts, whose summary the
  // check takes next.
  const std::optional<SessionStatistics>& baseline_statistics() const {
    return baseline_statistics_;
  }

 private:
  void analyse_sentence();
  void judge_attempt();
  void choose_insight(const std::optional<std::string>& magic_line);
  bool save_record();  // false when the record could not be written
  void record_statistics();
  void show_results();
  void print_results() const;
  void choose_next_sentence();
  void show_next_sentence();
  void update_learning_state();

  double completion_time() const;

  AppController& app_;
  std::optional<CompletedSentence> held_;
  LearningState learned_;
  std::optional<SessionStatistics> baseline_statistics_;
  std::string next_target_;
  std::vector<SlowTransition> slowest_;
  Json averages_;
  PatternTrends trends_;
  std::vector<std::string> slowest_names_;
  std::vector<std::string> repeated_;
  std::string mode_;
  Json mode_scores_ = Json::object();
  std::optional<std::string> confidence_;
  Json duration_;
  Json signals_;
  Json keystrokes_, digraphs_, errors_;
  std::string typed_;
  bool clean_ = false;
  std::string error_summary_, pressure_;
  Json quality_, summary_, history_, candidates_;
  std::string insight_;
  SessionStatistics statistics_;
  std::string wpm_text_;
  std::optional<std::string> fallback_target_, final_target_;
  std::string difficulty_;
  std::string completed_target_, lesson_type_;
  Json receipt_;
};

}  // namespace ks
