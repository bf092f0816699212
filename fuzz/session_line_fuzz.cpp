// The session file's single-pass line scanner against the full JSON parser: for any line
// both must skip the same lines and read the same facts and members.
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>

#include "fuzz_support.hpp"
#include "records/session_scan_line.hpp"
#include "support/json_line_scan.hpp"
#include "support/text.hpp"

namespace {

// Compares by bits, so 0.0 and -0.0 differ. Any two NaNs match, because NaN never equals itself
// under ==.
bool same_real(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// Two scans agree only when the user and every figure match, and durations must also agree on
// whether they were read as float or integer.
bool same_facts(const ks::SessionFacts& a, const ks::SessionFacts& b) {
  const auto& x = a.figures;
  const auto& y = b.figures;
  return a.user == b.user && x.duration.is_float == y.duration.is_float &&
         x.duration.integer == y.duration.integer && same_real(x.duration.real, y.duration.real) &&
         x.keystroke_count == y.keystroke_count && x.error_event_count == y.error_event_count &&
         x.completed_clean == y.completed_clean && x.error_pressure == y.error_pressure;
}

// The named members of the fully parsed object, in the order named.
std::optional<ks::Json> reference_fields(std::string_view line,
                                         std::span<const std::string_view> keys) {
  // A line that is not a JSON object after stripping gives nullopt. This is the skip the member
  // reader must report too.
  const auto object = ks::loads_object(ks::strip(line));
  if (!object) return std::nullopt;
  ks::Json reduced = ks::Json::object();
  for (const auto key : keys) {
    const auto it = object->find(std::string(key));
    // Absent keys stay absent rather than becoming null, so the reader must also leave out members
    // the line lacks.
    if (it != object->end()) reduced[std::string(key)] = *it;
  }
  return reduced;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line = ks::fuzz::as_text(data, size);

  const auto fast = ks::scan_session_line(line);
  const auto full = ks::parse_session_line(line);
  ks::fuzz::check(fast.has_value() == full.has_value(), "scanner and parser skip the same lines");
  // *full is only read when fast holds, which relies on the presence check above having passed.
  if (fast) ks::fuzz::check(same_facts(*fast, *full), "scanner and parser read the same facts");

  static constexpr std::array<std::string_view, 4> keys{"user", "target_text", "keystrokes",
                                                        "session_duration"};
  const auto scanned = ks::read_json_line_fields(line, keys);
  const auto reference = reference_fields(line, keys);
  ks::fuzz::check(scanned.has_value() == reference.has_value(),
                  "member reader and parser skip the same lines");
  if (scanned)
    ks::fuzz::check(ks::dumps(*scanned) == ks::dumps(*reference),
                    "member reader and parser read the same members");

  // One scan shared by several readers: each takes what its own scan gives.
  static constexpr std::array<std::string_view, 9> shared_keys{
      "timestamp",        "user",         "target_text",     "keystrokes",
      "session_duration", "error_events", "completed_clean", "error_pressure",
      "pattern_summary"};
  // The shared keys are a superset of keys, so fields(keys) must pick the same four members that a
  // scan of keys alone gives, and scan_session_line must find its facts among the nine.
  ks::JsonLineFields shared(shared_keys);
  shared.scan(line);
  const auto shared_facts = ks::scan_session_line(shared);
  ks::fuzz::check(shared_facts.has_value() == full.has_value(),
                  "a shared scan skips the lines the parser skips");
  if (shared_facts)
    ks::fuzz::check(same_facts(*shared_facts, *full), "a shared scan reads the same facts");
  const auto taken = shared.fields(keys);
  ks::fuzz::check(taken.has_value() == reference.has_value(),
                  "a shared scan's members skip the lines the parser skips");
  if (taken)
    ks::fuzz::check(ks::dumps(*taken) == ks::dumps(*reference),
                    "a shared scan's members are the parser's");
  return 0;
}
