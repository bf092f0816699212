#pragma once
// The figures of the "Your Progress" screen, computed from a profile's folded records
// (progress_table) and the pattern history of its newest record; the screen only
// draws them.
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "records/progress_table.hpp"
#include "support/json.hpp"

namespace ks {

// Up to this many sessions the speed chart has a point per session; above it, a point
// per local day, so a long history stays readable.
constexpr std::size_t SPEED_SESSION_POINTS_LIMIT = 60;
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
};

struct SpeedSeries {
  bool per_day = false;
  std::vector<SpeedPoint> points;  // oldest first
};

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
};

// The patterns of a `pattern_history` object; entries of the wrong shape are skipped.
std::vector<PatternProgress> patterns_of_history(const Json& pattern_history);

// The slowest patterns first (ties keep the history's order), at most `limit`;
// patterns without any estimate are left out.
std::vector<PatternProgress> choose_patterns_to_work_on(const NewestPatternHistory& history,
                                                        std::size_t limit = PATTERNS_TO_WORK_ON);

// The most frequent confusions first (ties keep their first appearance), at most `limit`.
std::vector<ConfusionCount> top_confusions(const ProgressTable& table,
                                           std::size_t limit = CONFUSIONS_SHOWN);

}  // namespace ks
