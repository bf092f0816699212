#pragma once
// The capture of one sentence's keys: the press table, the keystroke and digraph logs,
// the error latencies and events with the one open error, the release the next key's
// flight is timed from, and when typing began. The caller reads the clock before anything
// else and hands the stamp in, so nothing done here or around it delays a key's time.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/keystroke_capture.hpp"

namespace ks {

// Press table entry, stored under the key code of the press.
struct PressRecord {
  double press_time = 0.0;
  std::optional<double> flight_time;
};

// A character an input method composed (a dead key and a base key): the box sees no
// press of it, only the composed character, and later the base key's release.
struct ComposedPress {
  std::string character;
  PressRecord press;
};

class SentenceCapture {
 public:
  // A BackSpace press: kept so its release can pair with it; it has no flight time.
  void press_backspace(int code, double press_time);
  // A character key's press: the first one begins the sentence's timing. Returns its
  // flight time from the last timed release, if there was one.
  std::optional<double> press_character(int code, double press_time);
  // The press this release pairs with, taken out of the table. A release whose press the
  // box never saw typed nothing into this sentence, so the caller times nothing for it.
  std::optional<PressRecord> take_press(int code);
  // A composed character arriving in the box stands for the press of one key: timed like
  // press_character, kept until a release whose press the box never saw (the base key's)
  // takes it. A newer one replaces one never released, as a repeated press does.
  std::optional<double> press_composed(std::string character, double press_time);
  // The composed press waiting for its release, taken out.
  std::optional<ComposedPress> take_composed_press();

  // Opens a "wrong_key" error at the typed text's first departure from the target,
  // unless one is open already.
  void open_error_if_none(std::string_view typed, std::string_view target, double release_time);
  // Logs a timed character key and the letter pairs and triples it ends, and makes its
  // release the one the next key's flight is timed from.
  void log_character(const CharacterKeystroke& key);
  // Logs a BackSpace release (typed is the text after the deletion) and counts it for
  // the open error, which it resolves once the typed text matches the target again.
  // Returns the error-detection latency when the key before was a character.
  std::optional<double> log_backspace(std::string_view typed, std::string_view target,
                                      double release_time);
  // An error still open when the sentence ends stays unresolved in the record.
  void end_open_error();

  // The live speed's start: the first character press, or the box's first change, sets
  // it; an emptied box or the end of the final-speed display forgets it.
  void start_typing_at(double time);
  void reset_typing_start() { typing_start_time_.reset(); }

  // Empties everything for the next sentence.
  void clear();

  const std::map<int, PressRecord>& press_times() const { return press_times_; }
  const std::optional<ComposedPress>& composed_press() const { return composed_press_; }
  const std::vector<KeystrokeEntry>& keystroke_log() const { return keystroke_log_; }
  const std::vector<DigraphEntry>& digraph_log() const { return digraph_log_; }
  const std::vector<double>& error_latencies() const { return error_latencies_; }
  const std::vector<ErrorEvent>& error_events() const { return error_events_; }
  // Index of the open event in error_events.
  const std::optional<std::size_t>& active_error() const { return active_error_; }
  const std::optional<double>& last_release_time() const { return last_release_time_; }
  const std::optional<double>& typing_start_time() const { return typing_start_time_; }

 private:
  // The first character press begins the typing; the flight runs from the last release.
  PressRecord start_character_press(double press_time);
  void add_letter_run_entries();

  std::map<int, PressRecord> press_times_;
  std::optional<ComposedPress> composed_press_;
  std::vector<KeystrokeEntry> keystroke_log_;
  std::vector<DigraphEntry> digraph_log_;
  std::vector<double> error_latencies_;
  std::vector<ErrorEvent> error_events_;
  std::optional<std::size_t> active_error_;
  std::optional<double> last_release_time_;
  std::optional<double> typing_start_time_;
};

}  // namespace ks
