#pragma once
// The pieces of keystroke capture that need no screen: the key classes, where typed
// text first departs from the target, and the entries of the capture logs in the field
// order the session record stores them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/json.hpp"

namespace ks {

// "SPACE", "CHARACTER" (letters of any alphabet), "NUMBER", "PUNCTUATION" or "OTHER".
std::string classify_key_type(std::string_view key);

// First code-point position below the shorter length where the texts differ; failing
// that the shorter length when the lengths differ; nullopt for equal texts.
std::optional<std::size_t> find_first_mismatch_index(std::string_view typed,
                                                     std::string_view target);

// Shift, Control and Alt (either side): keys that do not count as key presses.
bool is_uncounted_modifier(std::string_view key_name);

// One element of the keystroke log: a timed character key or a BackSpace release.
struct KeystrokeEntry {
  std::string event_type{};  // the key class, or "CORRECTION"
  long long index = 0;
  std::string key{};
  std::optional<double> press_time{};  // absent for a correction
  double release_time = 0;
  std::optional<double> dwell_time{};  // absent for a correction
  std::optional<double> flight_time{};
  bool is_correct = false;
};

// One element of the digraph log: a letter pair or a letter triple ending at the newest
// keystroke entry; readers tell them apart by the length of `digraph`.
struct DigraphEntry {
  long long index = 0;
  std::string digraph{};
  std::string first_key{};
  std::string second_key{};  // the last key, also of a triple
  std::optional<double> flight_time{};
};

// One typing error, from the release that began it until BackSpace restores a matching
// prefix (or the sentence ends with it still open).
struct ErrorEvent {
  std::string error_type = "wrong_key";
  std::size_t started_at_index = 0;
  std::string expected_char{};  // "" at or past the target's end
  std::string typed_char{};     // "" at or past the typed text's end
  std::string typed_snapshot{};
  double start_time = 0;
  bool resolved = false;
  std::optional<double> resolved_time{};
  std::optional<double> correction_latency{};
  long long backspaces_used = 0;
  bool ended_session_unresolved = false;
};

// A timed character key, from its press record and release; its class comes from key.
struct CharacterKeystroke {
  long long index = 0;  // position of the last typed character after the key
  std::string key;
  double press_time = 0;
  double release_time = 0;
  std::optional<double> flight_time;
  bool is_correct = false;
};

KeystrokeEntry build_character_entry(const CharacterKeystroke& k);

// A BackSpace release; index is the typed length after the deletion plus 1.
KeystrokeEntry build_correction_entry(long long index, double release_time);

// A digraph (two keys) or trigraph (three keys) entry ending at the newest entry.
DigraphEntry build_digraph_entry(const KeystrokeEntry& first, const KeystrokeEntry& last,
                                 const std::string& joined);

// An open "wrong_key" event at the first mismatch of typed against target.
ErrorEvent build_error_event(std::string_view typed, std::string_view target, double start_time);

// The entries as the session record stores them: the fields in the order above, an
// absent value as null.
Json to_record(const KeystrokeEntry& entry);
Json to_record(const DigraphEntry& entry);
Json to_record(const ErrorEvent& event);

template <class Entry>
Json to_records(const std::vector<Entry>& entries) {
  Json list = Json::array();
  list.get_ref<Json::array_t&>().reserve(entries.size());
  for (const Entry& entry : entries) list.push_back(to_record(entry));
  return list;
}

}  // namespace ks
