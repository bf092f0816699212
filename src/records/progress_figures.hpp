#pragma once
// The figures of the "Your Progress" screen, computed from a profile's folded records
// (progress_table) and the pattern history of its newest record; the screen only
// draws them.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "records/progress_table.hpp"
#include "support/json.hpp"

namespace ks {

// Up to this many sessions the speed chart has a point per session; above it, a point
// per local day once there are at least SPEED_DAY_POINTS_MIN days, so a long history
// stays readable (and a busy single day still shows its sessions, not one dot).
constexpr std::size_t SPEED_SESSION_POINTS_LIMIT = 60;
constexpr std::size_t SPEED_DAY_POINTS_MIN = 10;
// The chart names at most this many spans of days along its axis.
constexpr std::size_t SPEED_DAY_LABELS = 8;
// Ranking the patterns to work on (see choose_patterns_to_work_on): fewer timings than
// this is scarce evidence ("very low" confidence), and the typical time of all patterns
// counts as this many timings against a pattern's own.
constexpr double PATTERN_RANK_MIN_SAMPLES = 4.0;
constexpr double PATTERN_RANK_PRIOR_SAMPLES = 10.0;
// The moving average and the clean-completion rate cover this many points.
constexpr std::size_t SPEED_AVERAGE_POINTS = 10;
// A heatmap key with fewer samples than this is shown as not yet measured.
constexpr std::size_t HEATMAP_MIN_SAMPLES = 5;
constexpr std::size_t PATTERNS_TO_WORK_ON = 8;
constexpr std::size_t CONFUSIONS_SHOWN = 8;

struct SpeedPoint {
  double time = 0.0;         // the session's timestamp, or the day's last one
  double wpm = 0.0;          // the session's, or the mean of the day's sessions
  double average_wpm = 0.0;  // mean of `wpm` over this point and up to 9 before it
  double clean_rate = 0.0;   // percent of cleanly completed sessions over those points
  std::size_t sessions = 0;  // sessions behind this point
  std::string day;           // the local day of `time`, "YYYY-MM-DD" (as `day_of` names it)
};

struct SpeedSeries {
  bool per_day = false;
  std::vector<SpeedPoint> points;  // oldest first
  std::size_t sessions = 0;        // timed sessions behind all points
  std::size_t days = 0;            // local days among them
};

// Consecutive points (by index, first to last inclusive) from first_day to last_day.
struct DaySpan {
  std::size_t first = 0, last = 0;
  std::string first_day, last_day;
};

// The points grouped by day in order, adjacent days merged so that at most `limit`
// spans remain; no day lies in two spans.
std::vector<DaySpan> day_spans(const SpeedSeries& series, std::size_t limit = SPEED_DAY_LABELS);

// Sessions without a time stamp have no place on a time axis and are left out.
// `day_of` names the local day of a time stamp (local_date by default).
SpeedSeries build_speed_series(std::span<const ProgressSession> sessions,
                               std::size_t session_points_limit = SPEED_SESSION_POINTS_LIMIT,
                               const std::function<std::string(double)>& day_of = {});

enum class KeyMeasure { flight, dwell, error_rate };

struct KeyFigure {
  std::string key;
  std::optional<double> value;  // mean seconds, or a rate from 0 to 1; none without samples
  std::size_t samples = 0;      // timings, or times the key was expected
  bool enough = false;          // samples >= HEATMAP_MIN_SAMPLES
};

// One figure per key asked for, in that order.
std::vector<KeyFigure> build_key_heat(const ProgressTable& table, KeyMeasure measure,
                                      std::span<const std::string> keys);

// A pair or triple as the newest record's pattern history tells it.
struct PatternProgress {
  std::string pattern_id;
  std::string pattern_type;
  std::optional<double> current_estimate;
  std::optional<double> recent_estimate;
  std::optional<double> long_term_estimate;
  std::string trend = "unknown";  // current_vs_recent_trend
  std::string history_confidence = "none";
  double total_effective_sample_count = 0.0;
  // The estimate the pattern is ranked by: recent, else long-term, else current.
  std::optional<double> ranking_estimate() const;
};

struct NewestPatternHistory {
  bool found = false;  // a record of the profile had a pattern history with patterns
  std::optional<double> timestamp;
  std::vector<PatternProgress> patterns;  // in the history's order

  // A compact form kept between runs; decode gives nullopt for anything else.
  static std::string encode(const NewestPatternHistory& history);
  static std::optional<NewestPatternHistory> decode(std::string_view bytes);
};

// The patterns of a `pattern_history` object; entries of the wrong shape are skipped.
std::vector<PatternProgress> patterns_of_history(const Json& pattern_history);

// The patterns to work on, at most `limit`; patterns without any estimate are left
// out. Patterns with scarce evidence come last; within each group a pattern is ranked by
// its estimate drawn toward the typical time of all patterns, so a slow estimate from
// many timings ranks above a slower one from few (ties keep the history's order).
std::vector<PatternProgress> choose_patterns_to_work_on(const NewestPatternHistory& history,
                                                        std::size_t limit = PATTERNS_TO_WORK_ON);

// Confusions that came back (made at least twice), the most frequent first (ties keep
// their first appearance), at most `limit`.
std::vector<ConfusionCount> top_confusions(const ProgressTable& table,
                                           std::size_t limit = CONFUSIONS_SHOWN);

class SessionStore;
class SessionReading;

// The pattern history of the profile's newest record that has one, read from the end
// of the session file. FileError when it exists but cannot be read.
std::shared_ptr<const NewestPatternHistory> read_newest_pattern_history(SessionStore& store,
                                                                        const std::string& user,
                                                                        std::stop_token stop = {});
// The same reading, to be read together with others (SessionStore::read_together).
SessionReading newest_pattern_history_reading(const std::string& user);

}  // namespace ks
