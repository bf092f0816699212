/*
 * Keeps the per-profile counters inside the profile stats JSON. Each public call first gets or
 * creates the profile's record through stats_record_for, then bumps one counter through add_to.
 * add_to chooses float, unsigned or signed arithmetic from the kind of value already stored, and
 * whole counts saturate instead of wrapping. Quick feedback counts sit one level deeper, in a
 * "quick_feedback" object keyed by feedback type.
 */
#include "records/profile_counters.hpp"

#include <climits>
#include <cstdint>

#include "support/json_fields.hpp"

namespace ks {
namespace {

long long saturated_sum(long long value, long long amount) {
  long long sum = 0;
  // __builtin_add_overflow reports overflow, and the sign of amount picks the end to clamp to:
  // LLONG_MAX - 1 plus 5 gives LLONG_MAX.
  if (__builtin_add_overflow(value, amount, &sum)) return amount > 0 ? LLONG_MAX : LLONG_MIN;
  return sum;
}

// Adds to a counter, keeping a stored float a float; anything not a finite number
// counts as 0. Whole counts stop at the largest 64-bit value instead of wrapping.
void add_to(Json& record, const std::string& key, long long amount) {
  auto it = record.find(key);
  // A finite stored float stays a float, so 2.5 plus 1 gives 3.5. A NaN or infinite float matches
  // none of the branches and is overwritten below.
  if (it != record.end() && is_finite_number(*it) && it->is_number_float()) {
    *it = it->get<double>() + static_cast<double>(amount);
  } else if (it != record.end() && it->is_number_unsigned()) {
    // A stored unsigned value above LLONG_MAX becomes LLONG_MAX whatever the amount.
    const auto value = it->get<std::uint64_t>();
    *it = value > static_cast<std::uint64_t>(LLONG_MAX)
              ? LLONG_MAX
              : saturated_sum(static_cast<long long>(value), amount);
  } else if (it != record.end() && it->is_number_integer()) {
    *it = saturated_sum(it->get<long long>(), amount);
  } else {
    // A missing key, or a text, bool, null or non-finite value, is replaced by amount, as if it
    // had been 0.
    record[key] = amount;
  }
}

}  // namespace

Json& stats_record_for(Json& profile_stats, const std::string& user) {
  // Anything that is not an object is discarded, so later indexing by name cannot throw.
  if (!profile_stats.is_object()) profile_stats = Json::object();
  Json& record = profile_stats[user];
  if (!record.is_object()) record = Json::object();
  return record;
}

void record_key_press(Json& profile_stats, const std::string& user) {
  add_to(stats_record_for(profile_stats, user), "total_keys_pressed", 1);
}

void record_backspace(Json& profile_stats, const std::string& user) {
  add_to(stats_record_for(profile_stats, user), "total_backspaces", 1);
}

void record_completed_characters(Json& profile_stats, const std::string& user, long long count) {
  add_to(stats_record_for(profile_stats, user), "completed_characters", count);
}

void record_quick_feedback(Json& profile_stats, const std::string& user,
                           const std::string& feedback_type) {
  Json& record = stats_record_for(profile_stats, user);
  // operator[] inserts null for a missing key, and the next line turns that null into an object.
  Json& counts = record["quick_feedback"];
  if (!counts.is_object()) counts = Json::object();
  add_to(counts, feedback_type, 1);
}

}  // namespace ks
