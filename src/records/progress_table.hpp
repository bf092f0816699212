#pragma once
// What the progress screen needs of one profile's records, folded one line at a time
// so the session store can keep it and extend it by appended lines only: a row per
// session, sums per key and counts per confusion. Sizes grow with the sessions (a
// small row each) and with the distinct keys and confusions, never with keystrokes.
#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "records/session_scan_facts.hpp"
#include "support/json.hpp"

namespace ks {

// One session record as the progress figures and the export read it.
struct ProgressSession {
  std::optional<double> timestamp;      // none when absent or not a finite number
  std::string target_text;              // "" when not a text
  std::size_t typed_length = 0;         // code points of `final_typed_text`
  double wpm = 0.0;                     // as the performance summary computes it
  std::size_t errors = 0;               // entries of `error_events`
  std::optional<std::string> pressure;  // `error_pressure` when a text
  std::optional<std::string> quality;   // `session_quality.quality` when a text
  SessionDuration duration;
  bool completed_clean = false;
};

// Sums over every keystroke and error event of one key (lower-cased; " " is the space bar).
struct KeyTally {
  double flight_sum = 0.0;
  std::size_t flight_count = 0;
  double dwell_sum = 0.0;
  std::size_t dwell_count = 0;
  std::size_t expected = 0;        // times the key occurs in the sessions' target texts
  std::size_t mistakes_began = 0;  // error events whose expected character is this key
};

struct ConfusionCount {
  std::string expected;  // as logged; "" past the end of the target
  std::string typed;     // as logged; "" past the end of the typed text
  std::size_t count = 0;
};

struct ProgressTable {
  std::vector<ProgressSession> sessions;  // file order
  std::unordered_map<std::string, KeyTally> keys;
  std::vector<ConfusionCount> confusions;  // in order of first appearance

  // Adds one record of the profile (an object; other values are ignored).
  void add(const Json& record);

  // A compact form kept between runs (keys in byte order, so equal tables encode
  // alike); decode gives nullopt for anything else.
  static std::string encode(const ProgressTable& table);
  static std::optional<ProgressTable> decode(std::string_view bytes);

 private:
  void add_keystrokes(const Json& keystrokes);
  void add_error_events(const Json& events);
  std::unordered_map<std::string, std::size_t> confusion_index_;  // "expected\0typed" -> index
};

// A record's `timestamp` when it is a number a calendar can show.
std::optional<double> time_stamp_of(const Json& record);

// The top-level fields a progress fold reads from a session line.
extern const std::string_view PROGRESS_RECORD_FIELDS[10];

class SessionStore;
class SessionReading;

// Every record of the profile folded for the progress screen. FileError when the
// session file exists but cannot be read.
std::shared_ptr<const ProgressTable> read_progress(SessionStore& store, const std::string& user,
                                                   std::stop_token stop = {});
// The same reading, to be read together with others (SessionStore::read_together).
SessionReading progress_reading(const std::string& user);

}  // namespace ks
