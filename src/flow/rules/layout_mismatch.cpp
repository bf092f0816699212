/*
 * For each wrong letter, counts how often it was typed in place of the target letter at its index,
 * keyed by the pair with case ignored. Returns true as soon as any pair reaches two.
 */
#include "flow/rules/layout_mismatch.hpp"

#include <map>
#include <string>
#include <utility>

#include "support/text.hpp"

namespace ks {

bool shows_layout_mismatch(const std::vector<KeystrokeEntry>& log, std::string_view target) {
  const long long length = static_cast<long long>(text_length(target));
  std::map<std::pair<std::string, std::string>, int> substitutions;
  for (const KeystrokeEntry& entry : log) {
    if (entry.is_correct || entry.event_type == "CORRECTION") continue;
    if (entry.index < 0 || entry.index >= length) continue;
    const std::string expected = to_lower(char_at(target, entry.index));
    const std::string typed = to_lower(entry.key);
    // Non-letters and case-only slips are not counted, and corrections were skipped above.
    if (typed == expected || !is_alpha(typed) || !is_alpha(expected)) continue;
    if (++substitutions[{expected, typed}] >= 2) return true;
  }
  return false;
}

}  // namespace ks
