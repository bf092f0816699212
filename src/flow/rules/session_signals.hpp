#pragma once
// The session signals stored with each record: the weakest patterns, how many of them
// are movement-heavy, and whether spaces or punctuation came slower than usual.
#include <string>
#include <vector>

#include "core/keyboard.hpp"
#include "core/keystroke_capture.hpp"
#include "core/typing_statistics.hpp"
#include "support/json.hpp"

namespace ks {

// `baselines` hold only earlier sentences of the run: this sentence's means join them
// after its record is saved. Movement is measured on the typist's key positions.
Json collect_session_signals(const std::vector<SlowTransition>& slowest,
                             const std::string& lesson_mode,
                             const std::vector<KeystrokeEntry>& keystroke_log,
                             const UserBaselines& baselines,
                             const std::map<std::string, KeyPosition>& positions = key_positions());

}  // namespace ks
