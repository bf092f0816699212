#pragma once
// A single-pass checker for one JSON object text that captures the raw text of
// the few top-level fields the summaries read and counts the entries of two
// lists, without building any value. It only ever answers "certainly valid"; it
// gives up (false) on invalid text and on rare forms (non-ASCII bytes, escaped
// keys, lone surrogates, huge numbers, deep nesting), which the full parser then decides.
#include <cstddef>
#include <string_view>

namespace ks {

struct RawField {
  std::string_view raw;  // the value's JSON text; empty when the key is absent
  bool escaped = false;  // a string value that holds backslash escapes
};

struct RecordFieldScan {
  RawField user;
  RawField session_duration;
  RawField completed_clean;
  RawField error_pressure;
  std::size_t keystroke_count = 0;    // entries when `keystrokes` is a list, else 0
  std::size_t error_event_count = 0;  // entries when `error_events` is a list, else 0
};

// Duplicate keys keep the last value, as the full parser does.
bool scan_record_fields(std::string_view text, RecordFieldScan& out);

}  // namespace ks
