#pragma once
// The pieces of keystroke capture that need no screen: the key classes, where typed
// text first departs from the target, and the entries of the capture logs in the field
// order the session record stores them.
#include <optional>
#include <string>
#include <string_view>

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

// A timed character key, from its press record and release; its class comes from key.
struct CharacterKeystroke {
  long long index = 0;  // position of the last typed character after the key
  std::string key;
  double press_time = 0;
  double release_time = 0;
  std::optional<double> flight_time;
  bool is_correct = false;
};

Json build_character_entry(const CharacterKeystroke& k);

// A BackSpace release; index is the typed length after the deletion plus 1.
Json build_correction_entry(long long index, double release_time);

// A digraph (two keys) or trigraph (three keys) entry ending at the newest entry.
Json build_digraph_entry(const Json& first, const Json& last, const std::string& joined);

// An open "wrong_key" event at the first mismatch of typed against target.
Json build_error_event(std::string_view typed, std::string_view target, double start_time);

}  // namespace ks
