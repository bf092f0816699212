#pragma once
// Whether a sentence's slips look like keys typed on a layout other than the one the
// lesson assumes. Ordinary slips land on varying neighbours; a wrong layout makes the same
// key type the same wrong letter every time (AZERTY keys on a QWERTY setting give "q"
// for every "a"), so a substitution that repeats within one sentence is the sign.
#include <string_view>
#include <vector>

#include "core/keystroke_capture.hpp"

namespace ks {

// True when some letter of the target was typed as the same other letter (case ignored)
// at least twice in the sentence.
bool shows_layout_mismatch(const std::vector<KeystrokeEntry>& log, std::string_view target);

inline constexpr const char* LAYOUT_MISMATCH_NOTICE =
    "Your keys do not match the chosen layout. Check Options \u2192 Keyboard layout.";
inline constexpr int LAYOUT_MISMATCH_SENTENCES = 5;

}  // namespace ks
