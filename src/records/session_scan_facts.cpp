/*
 * Turns a fully parsed session record into the compact SessionFacts that the summaries read. The
 * user comes from record_user, the duration keeps its JSON integer or float kind, the two lists
 * are reduced to their lengths, and the clean flag and the pressure level are read from their own
 * members. Each member is read on its own terms: an absent key or a value of the wrong kind leaves
 * that field at its default.
 */
#include "records/session_scan_facts.hpp"

#include <cmath>

#include "support/json_lines.hpp"

namespace ks {
namespace {

// An absent key or a non-list value counts 0, so "keystrokes": "abc" gives 0, not 3.
std::size_t list_size(const Json& record, const char* key) {
  const auto it = record.find(key);
  return it != record.end() && it->is_array() ? it->size() : 0;
}

}  // namespace

SessionDuration session_duration_from_json(const Json& value) {
  SessionDuration d;
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    // An unsigned value above INT64_MAX cannot be held as an integer, so it is kept as a float;
    // 18446744073709551615 becomes roughly 1.8e19.
    if (u <= static_cast<std::uint64_t>(INT64_MAX)) {
      d.integer = static_cast<std::int64_t>(u);
    } else {
      d.is_float = true;
      d.real = static_cast<double>(u);
    }
  } else if (value.is_number_integer()) {
    d.integer = value.get<std::int64_t>();
  } else if (value.is_number_float() && std::isfinite(value.get<double>())) {
    d.is_float = true;
    d.real = value.get<double>();
  }
  return d;
}

RecordedPressure error_pressure_from_text(std::string_view text) {
  if (text == "low") return RecordedPressure::low;
  if (text == "medium") return RecordedPressure::medium;
  if (text == "high") return RecordedPressure::high;
  return RecordedPressure::other;
}

SessionFacts session_facts_from_record(const Json& record) {
  SessionFacts facts;
  facts.user = record_user(record);
  SessionFigures& f = facts.figures;
  if (const auto it = record.find("session_duration"); it != record.end()) {
    f.duration = session_duration_from_json(*it);
  }
  f.keystroke_count = list_size(record, "keystrokes");
  f.error_event_count = list_size(record, "error_events");
  if (const auto it = record.find("completed_clean"); it != record.end()) {
    // A present but non-boolean value counts as false, the same as an absent key.
    f.completed_clean = it->is_boolean() && it->get<bool>();
  }
  if (const auto it = record.find("error_pressure"); it != record.end() && it->is_string()) {
    f.error_pressure = error_pressure_from_text(it->get_ref<const std::string&>());
  }
  return facts;
}

}  // namespace ks
