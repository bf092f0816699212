#pragma once
// Today's practice of the current profile: the figures of its session records dated
// today (local time), the transitions worth watching, the plain-language story built
// from them and the longer report behind it. "Today" always comes from the caller's
// clock, so the summary empties at local midnight.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "support/clock.hpp"
#include "support/json.hpp"

namespace ks {

// "%Y-%m-%d" of the clock's now, in local time.
std::string get_today_date_string(Clock& clock);

// True for an object whose user ("Guest" when absent) is `user` and whose numeric
// timestamp falls on the local date `today`.
bool is_session_of_user_on(const Json& record, const std::string& user, const std::string& today);

struct WatchPattern {
  std::string pattern;  // two or three characters, lower case
  double average_time = 0.0;
  long long count = 0;
};

// What the story and the report read from today's sessions, gathered in file order.
// Fields of a wrong type count as nothing.
struct TodayFacts {
  long long session_count = 0;
  double duration_seconds = 0.0;  // numeric session_duration values only
  long long clean_count = 0;
  long long error_event_count = 0;
  std::optional<double> lowest_wpm;  // over positive speeds
  std::optional<double> highest_wpm;
  long long high_friction = 0;
  long long medium_friction = 0;
  long long low_friction = 0;

  struct PatternTimes {
    std::string pattern;
    double total = 0.0;
    long long count = 0;
  };
  std::vector<PatternTimes> patterns;  // order of first appearance

  // Adds one of today's sessions; needs only the fields listed in today_session_fields.
  void add(const Json& session);
  double minutes() const { return duration_seconds / 60.0; }

  // A compact form kept between runs; decode gives nullopt for anything else.
  static std::string encode(const TodayFacts& facts);
  static std::optional<TodayFacts> decode(std::string_view bytes);

 private:
  void add_digraphs(const Json& digraphs);
  std::unordered_map<std::string, std::size_t> pattern_index_;
};

// The record members TodayFacts::add reads.
inline constexpr const char* today_session_fields[] = {"session_duration", "keystrokes",
                                                       "error_events",     "completed_clean",
                                                       "error_pressure",   "digraphs"};

TodayFacts today_facts_from_sessions(const std::vector<Json>& sessions);

class SessionStore;
class SessionReading;

// The profile's sessions of one local date ("YYYY-MM-DD"), kept by the store.
// FileError when the session file exists but cannot be read.
std::shared_ptr<const TodayFacts> read_today_facts(SessionStore& store, const std::string& user,
                                                   const std::string& today,
                                                   std::stop_token stop = {});
// The same reading, to be read together with others (SessionStore::read_together).
SessionReading today_facts_reading(const std::string& user, const std::string& today);

// Slowest transitions first (mean flight time), ties in order of first appearance.
std::vector<WatchPattern> get_today_watch_patterns(const TodayFacts& facts,
                                                   std::size_t max_count = 5);
std::vector<WatchPattern> get_today_watch_patterns(const std::vector<Json>& sessions,
                                                   std::size_t max_count = 5);

// The eleven story texts, keys headline, subheadline, went_well_title, went_well_body,
// effort_title, effort_body, watch_title, watch_body, next_title, next_body, small_details.
Json build_today_learning_story_data(const TodayFacts& facts);

// The details report; `performance` is the profile's performance summary map.
std::string build_today_learning_summary_text(const std::string& user, const std::string& today,
                                              const TodayFacts& facts, const Json& performance);

}  // namespace ks
