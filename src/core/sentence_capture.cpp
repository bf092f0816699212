/*
 * Presses wait in a table keyed by key code, or in the single composed slot, until the release
 * takes them back. log_character then appends the timed keystroke with the letter runs it ends,
 * and log_backspace counts toward the error that open_error_if_none opened. A flight is timed from
 * the last release that log_character recorded. clear must run between sentences, because every
 * log and timer otherwise carries over.
 */
#include "core/sentence_capture.hpp"

#include "support/text.hpp"

namespace ks {
namespace {

// Only a correctly typed CHARACTER entry can join a letter run; any other event type, or a wrong
// key, breaks the run.
bool is_correct_letter(const KeystrokeEntry& entry) {
  return entry.event_type == "CHARACTER" && entry.is_correct;
}

}  // namespace

void SentenceCapture::press_backspace(int code, double press_time) {
  press_times_[code] = PressRecord{press_time, std::nullopt};
}

PressRecord SentenceCapture::start_character_press(double press_time) {
  if (!typing_start_time_) typing_start_time_ = press_time;
  std::optional<double> flight_time;
  // There is no flight before the sentence's first logged release; e.g. a release at 1.20 and a
  // press at 1.35 give a flight of 0.15.
  if (last_release_time_) flight_time = press_time - *last_release_time_;
  return PressRecord{press_time, flight_time};
}

std::optional<double> SentenceCapture::press_character(int code, double press_time) {
  const PressRecord press = start_character_press(press_time);
  press_times_[code] = press;
  return press.flight_time;
}

std::optional<double> SentenceCapture::press_composed(std::string character, double press_time) {
  const PressRecord press = start_character_press(press_time);
  composed_press_ = ComposedPress{std::move(character), press};
  return press.flight_time;
}

std::optional<ComposedPress> SentenceCapture::take_composed_press() {
  std::optional<ComposedPress> taken = std::move(composed_press_);
  composed_press_.reset();
  return taken;
}

std::optional<PressRecord> SentenceCapture::take_press(int code) {
  const auto found = press_times_.find(code);
  if (found == press_times_.end()) return std::nullopt;
  const PressRecord press = found->second;
  press_times_.erase(found);
  return press;
}

void SentenceCapture::open_error_if_none(std::string_view typed, std::string_view target,
                                         double release_time) {
  // While an error is open, further wrong keys add no event, so the open event keeps its start
  // until a BackSpace resolves it.
  if (active_error_) return;
  error_events_.push_back(build_error_event(typed, target, release_time));
  active_error_ = error_events_.size() - 1;
}

void SentenceCapture::log_character(const CharacterKeystroke& key) {
  keystroke_log_.push_back(build_character_entry(key));
  add_letter_run_entries();
  last_release_time_ = key.release_time;
}

// Pairs and triples only inside runs of correctly typed letters.
void SentenceCapture::add_letter_run_entries() {
  const auto& log = keystroke_log_;
  const std::size_t n = log.size();
  // Example: correct letters t, h, e log the pair "th" at h, then "he" and the triple "the" at e;
  // the triple's entry spans from t's entry to e's.
  if (n >= 2 && is_correct_letter(log[n - 1]) && is_correct_letter(log[n - 2])) {
    digraph_log_.push_back(
        build_digraph_entry(log[n - 2], log[n - 1], log[n - 2].key + log[n - 1].key));
  }
  if (n >= 3 && is_correct_letter(log[n - 1]) && is_correct_letter(log[n - 2]) &&
      is_correct_letter(log[n - 3])) {
    digraph_log_.push_back(build_digraph_entry(log[n - 3], log[n - 1],
                                               log[n - 3].key + log[n - 2].key + log[n - 1].key));
  }
}

std::optional<double> SentenceCapture::log_backspace(std::string_view typed,
                                                     std::string_view target, double release_time) {
  std::optional<double> latency;
  // Detection latency is recorded only when a BackSpace directly follows a character entry; a
  // second BackSpace in a row adds none.
  if (!keystroke_log_.empty() && keystroke_log_.back().event_type == "CHARACTER") {
    latency = release_time - keystroke_log_.back().release_time;
    error_latencies_.push_back(*latency);
  }
  keystroke_log_.push_back(
      build_correction_entry(static_cast<long long>(text_length(typed)) + 1, release_time));
  if (!active_error_) return latency;
  ErrorEvent& error = error_events_[*active_error_];
  ++error.backspaces_used;
  // A BackSpace that still leaves a wrong prefix is only counted; e.g. with target "cat", deleting
  // "cxy" to "cx" keeps the error open, and deleting again to "c" resolves it.
  if (!starts_with(target, typed)) return latency;
  error.resolved = true;
  error.resolved_time = release_time;
  error.correction_latency = release_time - error.start_time;
  active_error_.reset();
  return latency;
}

void SentenceCapture::end_open_error() {
  if (active_error_) error_events_[*active_error_].ended_session_unresolved = true;
}

void SentenceCapture::start_typing_at(double time) {
  if (!typing_start_time_) typing_start_time_ = time;
}

// The composed slot and the timers are reset as well, so no press or release from one sentence
// times a key of the next.
void SentenceCapture::clear() {
  press_times_.clear();
  composed_press_.reset();
  keystroke_log_.clear();
  digraph_log_.clear();
  error_latencies_.clear();
  error_events_.clear();
  active_error_.reset();
  last_release_time_.reset();
  typing_start_time_.reset();
}

}  // namespace ks
