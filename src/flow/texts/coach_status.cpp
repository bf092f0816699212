#include "flow/texts/coach_status.hpp"

#include <initializer_list>
#include <utility>

#include "support/text.hpp"

namespace ks {
namespace {

struct Rule {
  std::initializer_list<const char*> parts;
  const char* result;
};

// First match wins; plain substring tests, so "ready" also matches "already".
const Rule kRules[] = {
    {{"baseline"}, "Observing baseline."},
    {{"reviewing", "checking", "preparing"}, "Preparing next step."},
    {{"ready"}, "Ready to begin."},
    {{"sound feedback is on"}, "Sound is on."},
    {{"sound feedback is off"}, "Sound is off."},
    {{"slowing down"}, "Rhythm slowed."},
    {{"steady", "consistent"}, "Watching rhythm."},
    {{"nice", "smooth", "good flow"}, "Good rhythm."},
    {{"transition"}, "Reviewing transitions."},
    {{"improving"}, "Progress detected."},
    {{"slowed"}, "Rhythm changed."},
    {{"working on"}, "Choosing focus."},
};

// The last line of a multi-line message, stripped; a final line break ends the last
// line rather than starting an empty one.
std::string last_line(const std::string& message) {
  std::string_view text = message;
  if (text.find('\n') == std::string_view::npos) return message;
  if (text.back() == '\n') text.remove_suffix(1);
  const auto start = text.rfind('\n');
  return strip(start == std::string_view::npos ? text : text.substr(start + 1));
}

}  // namespace

std::string short_status_for_panel(const std::string& message) {
  if (message.empty()) return "";
  const std::string text = last_line(message);
  const std::string lower = to_lower(text);
  for (const auto& rule : kRules) {
    for (const char* part : rule.parts) {
      if (contains(lower, part)) return rule.result;
    }
  }
  return text_length(text) > 34 ? "Reviewing practice." : text;
}

}  // namespace ks
