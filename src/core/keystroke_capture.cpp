/*
 * Turns raw key events into capture-log entries and their JSON records. classify_key_type supplies
 * the event_type of character entries, and find_first_mismatch_index locates where
 * build_error_event starts an error. The to_record overloads flatten each entry type; to_records
 * maps them over a vector.
 */
#include "core/keystroke_capture.hpp"

#include <algorithm>

#include "support/json_fields.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

constexpr std::string_view kPunctuation = ".,!?;:'\"()-";

}  // namespace

// The tests run in this order, so the first match decides the class; anything unmatched is
// "OTHER".
std::string classify_key_type(std::string_view key) {
  if (key == " ") return "SPACE";
  if (is_alpha(key)) return "CHARACTER";
  if (is_digits(key)) return "NUMBER";
  if (contains(kPunctuation, key)) return "PUNCTUATION";
  return "OTHER";
}

// Compares decoded code points, so the index counts characters, not UTF-8 bytes. Typed "cat"
// against "cart" differs at 2; typed "ca" against "cat" matches throughout, so the shorter length,
// 2, is returned.
std::optional<std::size_t> find_first_mismatch_index(std::string_view typed,
                                                     std::string_view target) {
  const std::u32string a = decode_utf8(typed);
  const std::u32string b = decode_utf8(target);
  const std::size_t shorter = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < shorter; ++i)
    if (a[i] != b[i]) return i;
  if (a.size() != b.size()) return shorter;
  return std::nullopt;
}

bool is_uncounted_modifier(std::string_view key_name) {
  for (std::string_view name : {"Shift_L", "Shift_R", "Control_L", "Control_R", "Alt_L", "Alt_R"})
    if (key_name == name) return true;
  return false;
}

// Dwell is release minus press: pressed at 1.20 and released at 1.31 gives 0.11.
KeystrokeEntry build_character_entry(const CharacterKeystroke& k) {
  return {.event_type = classify_key_type(k.key),
          .index = k.index,
          .key = k.key,
          .press_time = k.press_time,
          .release_time = k.release_time,
          .dwell_time = k.release_time - k.press_time,
          .flight_time = k.flight_time,
          .is_correct = k.is_correct};
}

// Only the index and release time vary; press, dwell and flight stay absent, and the entry never
// counts as correct.
KeystrokeEntry build_correction_entry(long long index, double release_time) {
  return {.event_type = "CORRECTION",
          .index = index,
          .key = "BACKSPACE",
          .press_time = std::nullopt,
          .release_time = release_time,
          .dwell_time = std::nullopt,
          .flight_time = std::nullopt,
          .is_correct = false};
}

// Index and flight time both come from the last entry; for a triple the middle entry is not read,
// and its key appears only in joined.
DigraphEntry build_digraph_entry(const KeystrokeEntry& first, const KeystrokeEntry& last,
                                 const std::string& joined) {
  return {.index = last.index,
          .digraph = joined,
          .first_key = first.key,
          .second_key = last.key,
          .flight_time = last.flight_time};
}

// Equal texts give no mismatch, and value_or(0) then places the event at index 0. The same
// code-point index is read from both texts, so typed "ca" against "cat" reads position 2, past the
// typed text's end.
ErrorEvent build_error_event(std::string_view typed, std::string_view target, double start_time) {
  const std::size_t at = find_first_mismatch_index(typed, target).value_or(0);
  const auto position = static_cast<long long>(at);
  return {.started_at_index = at,
          .expected_char = char_at(target, position),
          .typed_char = char_at(typed, position),
          .typed_snapshot = std::string(typed),
          .start_time = start_time};
}

// Optional fields go through number_or_null; release_time and the rest are written directly.
Json to_record(const KeystrokeEntry& e) {
  return {{"event_type", e.event_type},
          {"index", e.index},
          {"key", e.key},
          {"press_time", number_or_null(e.press_time)},
          {"release_time", e.release_time},
          {"dwell_time", number_or_null(e.dwell_time)},
          {"flight_time", number_or_null(e.flight_time)},
          {"is_correct", e.is_correct}};
}

Json to_record(const DigraphEntry& e) {
  return {{"index", e.index},
          {"digraph", e.digraph},
          {"first_key", e.first_key},
          {"second_key", e.second_key},
          {"flight_time", number_or_null(e.flight_time)}};
}

Json to_record(const ErrorEvent& e) {
  return {{"error_type", e.error_type},
          {"started_at_index", e.started_at_index},
          {"expected_char", e.expected_char},
          {"typed_char", e.typed_char},
          {"typed_snapshot", e.typed_snapshot},
          {"start_time", e.start_time},
          {"resolved", e.resolved},
          {"resolved_time", number_or_null(e.resolved_time)},
          {"correction_latency", number_or_null(e.correction_latency)},
          {"backspaces_used", e.backspaces_used},
          {"ended_session_unresolved", e.ended_session_unresolved}};
}

}  // namespace ks
