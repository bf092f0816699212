#include "records/progress_figures.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "support/clock.hpp"

namespace ks {
namespace {

std::optional<double> number_of(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  const double value = it->get<double>();
  return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::string text_or(const Json& object, const char* key, std::string fallback) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// The local date of a time stamp, worked out once per day: sessions in time order
// mostly fall on the day of the one before.
class LocalDays {
 public:
  std::string operator()(double t) {
    if (t >= start_ && t < end_) return name_;
    name_ = local_date(t);
    auto midnight = static_cast<std::time_t>(std::floor(t));
    std::tm day{};
    if (!localtime_r(&midnight, &day)) return forget();
    day.tm_hour = day.tm_min = day.tm_sec = 0;
    day.tm_isdst = -1;
    std::tm next = day;
    ++next.tm_mday;
    const std::time_t start = std::mktime(&day), end = std::mktime(&next);
    if (start == -1 || end == -1) return forget();
    start_ = static_cast<double>(start);
    end_ = static_cast<double>(end);
    return name_;
  }

 private:
  std::string forget() {
    start_ = 1.0;
    end_ = 0.0;
    return name_;
  }
  double start_ = 1.0, end_ = 0.0;  // the day of name_, [start_, end_); empty at first
  std::string name_;
};

struct Bucket {
  double time = 0.0;
  double wpm_sum = 0.0;
  std::size_t sessions = 0;
  std::size_t clean = 0;
};

std::vector<Bucket> buckets_of(std::vector<const ProgressSession*>& timed, bool per_day,
                               const std::function<std::string(double)>& day_of) {
  std::vector<Bucket> buckets;
  std::string day;
  for (const ProgressSession* s : timed) {
    const std::string this_day = per_day ? day_of(*s->timestamp) : std::string();
    if (!per_day || buckets.empty() || this_day != day) buckets.emplace_back();
    day = this_day;
    Bucket& b = buckets.back();
    b.time = *s->timestamp;
    b.wpm_sum += s->wpm;
    ++b.sessions;
    b.clean += s->completed_clean ? 1 : 0;
  }
  return buckets;
}

}  // namespace

SpeedSeries build_speed_series(std::span<const ProgressSession> sessions,
                               std::size_t session_points_limit,
                               const std::function<std::string(double)>& day_of) {
  std::vector<const ProgressSession*> timed;
  for (const ProgressSession& s : sessions)
    if (s.timestamp) timed.push_back(&s);
  const auto earlier = [](const auto* a, const auto* b) { return *a->timestamp < *b->timestamp; };
  if (!std::is_sorted(timed.begin(), timed.end(), earlier))
    std::stable_sort(timed.begin(), timed.end(), earlier);
  SpeedSeries series;
  series.per_day = timed.size() > session_points_limit;
  LocalDays local_days;
  const auto buckets = buckets_of(
      timed, series.per_day, day_of ? day_of : [&local_days](double t) { return local_days(t); });
  for (std::size_t i = 0; i < buckets.size(); ++i) {
    SpeedPoint p;
    p.time = buckets[i].time;
    p.sessions = buckets[i].sessions;
    p.wpm = buckets[i].wpm_sum / static_cast<double>(buckets[i].sessions);
    const std::size_t first = i + 1 >= SPEED_AVERAGE_POINTS ? i + 1 - SPEED_AVERAGE_POINTS : 0;
    double wpm_sum = 0.0;
    std::size_t window_sessions = 0, window_clean = 0;
    for (std::size_t j = first; j <= i; ++j) {
      wpm_sum += buckets[j].wpm_sum / static_cast<double>(buckets[j].sessions);
      window_sessions += buckets[j].sessions;
      window_clean += buckets[j].clean;
    }
    p.average_wpm = wpm_sum / static_cast<double>(i + 1 - first);
    p.clean_rate = 100.0 * static_cast<double>(window_clean) / static_cast<double>(window_sessions);
    series.points.push_back(p);
  }
  return series;
}

std::vector<KeyFigure> build_key_heat(const ProgressTable& table, KeyMeasure measure,
                                      std::span<const std::string> keys) {
  std::vector<KeyFigure> figures;
  for (const std::string& key : keys) {
    KeyFigure f;
    f.key = key;
    if (const auto it = table.keys.find(key); it != table.keys.end()) {
      const KeyTally& t = it->second;
      double sum = 0.0;
      switch (measure) {
        case KeyMeasure::flight:
          f.samples = t.flight_count;
          sum = t.flight_sum;
          break;
        case KeyMeasure::dwell:
          f.samples = t.dwell_count;
          sum = t.dwell_sum;
          break;
        case KeyMeasure::error_rate:
          f.samples = t.expected;
          // A damaged file can claim more mistakes than chances; a rate stays a rate.
          sum = static_cast<double>(std::min(t.mistakes_began, t.expected));
          break;
      }
      if (f.samples > 0) f.value = sum / static_cast<double>(f.samples);
    }
    f.enough = f.samples >= HEATMAP_MIN_SAMPLES;
    figures.push_back(std::move(f));
  }
  return figures;
}

std::optional<double> PatternProgress::ranking_estimate() const {
  if (recent_estimate) return recent_estimate;
  if (long_term_estimate) return long_term_estimate;
  return current_estimate;
}

std::vector<PatternProgress> patterns_of_history(const Json& pattern_history) {
  std::vector<PatternProgress> out;
  if (!pattern_history.is_object()) return out;
  const auto patterns = pattern_history.find("patterns");
  if (patterns == pattern_history.end() || !patterns->is_object()) return out;
  for (const auto& [id, entry] : patterns->items()) {
    if (!entry.is_object()) continue;
    PatternProgress p;
    p.pattern_id = text_or(entry, "pattern_id", id);
    p.pattern_type = text_or(entry, "pattern_type", "pattern");
    p.current_estimate = number_of(entry, "current_session_estimate");
    p.recent_estimate = number_of(entry, "recent_estimate");
    p.long_term_estimate = number_of(entry, "long_term_estimate");
    p.trend = text_or(entry, "current_vs_recent_trend", "unknown");
    p.history_confidence = text_or(entry, "history_confidence", "none");
    p.total_effective_sample_count = number_of(entry, "total_effective_sample_count").value_or(0.0);
    out.push_back(std::move(p));
  }
  return out;
}

std::vector<PatternProgress> choose_patterns_to_work_on(const NewestPatternHistory& history,
                                                        std::size_t limit) {
  std::vector<PatternProgress> ranked;
  for (const PatternProgress& p : history.patterns)
    if (p.ranking_estimate()) ranked.push_back(p);
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    return *a.ranking_estimate() > *b.ranking_estimate();
  });
  if (ranked.size() > limit) ranked.resize(limit);
  return ranked;
}

std::vector<ConfusionCount> top_confusions(const ProgressTable& table, std::size_t limit) {
  std::vector<ConfusionCount> ranked = table.confusions;
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.count > b.count; });
  if (ranked.size() > limit) ranked.resize(limit);
  return ranked;
}

}  // namespace ks
