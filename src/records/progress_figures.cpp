/*
 * Computes the progress screen's figures from sessions, the folded key table and the pattern
 * history. build_speed_series sorts the timed sessions and lets buckets_of group them per session
 * or per local day. It then turns each bucket into a point with a moving average and a clean rate,
 * and day_spans groups those points into axis labels. Pattern figures come from the newest record
 * holding a pattern history. take_newest_patterns parses one line, and newest_patterns_fold scans
 * the file backward for the first match and replaces the result on each matching appended line.
 * kNewestReader keeps the result in the encoded form.
 */
#include "records/progress_figures.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "records/session_store.hpp"
#include "support/byte_codec.hpp"
#include "support/clock.hpp"
#include "support/json_line_scan.hpp"
#include "support/json_lines.hpp"

namespace ks {
namespace {

// A missing, non-numeric or infinite value all read as absent.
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
  // A time inside the cached day [start_, end_) reuses its name. The starting interval, from 1 to
  // 0, is empty, so the first call always computes.
  std::string operator()(double t) {
    if (t >= start_ && t < end_) return name_;
    name_ = local_date(t);
    // floor keeps fractional seconds on the right day; -0.5 becomes -1, not 0.
    auto midnight = static_cast<std::time_t>(std::floor(t));
    std::tm day{};
    if (!localtime_r(&midnight, &day)) return forget();
    day.tm_hour = day.tm_min = day.tm_sec = 0;
    // With tm_isdst -1, mktime decides daylight saving itself, so a changeover day spans 23 or 25
    // hours. mktime also normalises the incremented tm_mday, so Jan 31 rolls to Feb 1.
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
  // Empties the interval so that the next call recomputes; the name from local_date is still
  // returned.
  std::string forget() {
    start_ = 1.0;
    end_ = 0.0;
    return name_;
  }
  double start_ = 1.0, end_ = 0.0;  // the day of name_, [start_, end_); empty at first
  std::string name_;
};

struct Bucket {
  std::string day;
  double time = 0.0;
  double wpm_sum = 0.0;
  std::size_t sessions = 0;
  std::size_t clean = 0;
};

std::vector<Bucket> buckets_of(std::vector<const ProgressSession*>& timed,
                               const std::function<std::string(double)>& day_of,
                               std::size_t session_points_limit, SpeedSeries& series) {
  std::vector<std::string> day_names;
  day_names.reserve(timed.size());
  std::size_t days = 0;
  for (const ProgressSession* s : timed) {
    day_names.push_back(day_of(*s->timestamp));
    // Counts runs of equal day names; because timed is sorted by time, each run is one day.
    if (day_names.size() == 1 || day_names.back() != day_names[day_names.size() - 2]) ++days;
  }
  // 61 sessions over 10 days give per-day points, while 60 sessions, or 100 sessions over 9 days,
  // give a point per session.
  const bool per_day = timed.size() > session_points_limit && days >= SPEED_DAY_POINTS_MIN;
  series.days = days;
  series.per_day = per_day;
  std::vector<Bucket> buckets;
  for (std::size_t i = 0; i < timed.size(); ++i) {
    const ProgressSession* s = timed[i];
    // In per-session mode every session opens its own bucket. Each bucket ends up with its last
    // session's time.
    if (!per_day || buckets.empty() || day_names[i] != buckets.back().day) buckets.emplace_back();
    Bucket& b = buckets.back();
    b.day = day_names[i];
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
  // The stable sort runs only when needed, and it keeps the file order of sessions with equal
  // timestamps.
  if (!std::is_sorted(timed.begin(), timed.end(), earlier))
    std::stable_sort(timed.begin(), timed.end(), earlier);
  SpeedSeries series;
  LocalDays local_days;
  // The default lambda holds local_days by reference, which stays valid because buckets_of returns
  // before local_days goes out of scope.
  const auto buckets = buckets_of(
      timed, day_of ? day_of : [&local_days](double t) { return local_days(t); },
      session_points_limit, series);
  series.sessions = timed.size();
  for (std::size_t i = 0; i < buckets.size(); ++i) {
    SpeedPoint p;
    p.time = buckets[i].time;
    p.sessions = buckets[i].sessions;
    p.day = buckets[i].day;
    // Every bucket has at least one session, so this never divides by zero.
    p.wpm = buckets[i].wpm_sum / static_cast<double>(buckets[i].sessions);
    // The window covers up to SPEED_AVERAGE_POINTS points ending at i: at i=3 it is points 0 to 3,
    // and at i=12 it is points 3 to 12.
    const std::size_t first = i + 1 >= SPEED_AVERAGE_POINTS ? i + 1 - SPEED_AVERAGE_POINTS : 0;
    double wpm_sum = 0.0;
    std::size_t window_sessions = 0, window_clean = 0;
    for (std::size_t j = first; j <= i; ++j) {
      wpm_sum += buckets[j].wpm_sum / static_cast<double>(buckets[j].sessions);
      window_sessions += buckets[j].sessions;
      window_clean += buckets[j].clean;
    }
    // The average is of the point means, unweighted, while the clean rate counts sessions. One
    // clean session in a window with three unclean ones gives 25.
    p.average_wpm = wpm_sum / static_cast<double>(i + 1 - first);
    p.clean_rate = 100.0 * static_cast<double>(window_clean) / static_cast<double>(window_sessions);
    series.points.push_back(p);
  }
  return series;
}

std::vector<DaySpan> day_spans(const SpeedSeries& series, std::size_t limit) {
  std::vector<DaySpan> days;
  for (std::size_t i = 0; i < series.points.size(); ++i) {
    const std::string& day = series.points[i].day;
    // A new group starts only when a point's day differs from that of the point before it.
    if (days.empty() || days.back().last_day != day) days.push_back({i, i, day, day});
    days.back().last = i;
  }
  if (limit == 0 || days.size() <= limit) return days;
  // Spread the days over `limit` spans as evenly as whole days allow.
  std::vector<DaySpan> spans;
  for (std::size_t k = 0; k < limit; ++k) {
    // With 20 days and a limit of 8, span 0 covers days 0 to 1 and span 1 covers days 2 to 4.
    // Because days outnumber the limit, no span is empty. A limit of 0 keeps every day.
    const std::size_t from = k * days.size() / limit, to = (k + 1) * days.size() / limit - 1;
    spans.push_back({days[from].first, days[to].last, days[from].first_day, days[to].last_day});
  }
  return spans;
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
      // Without samples the value stays empty, and an unknown key also keeps zero samples.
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
    // A missing or non-text pattern_id falls back to the entry's key.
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
  double weighted_sum = 0.0, weights = 0.0;
  for (const PatternProgress& p : history.patterns) {
    // Patterns without any estimate are dropped and add nothing to the typical time.
    if (!p.ranking_estimate()) continue;
    ranked.push_back(p);
    // Negative counts weigh as 0.
    const double n = std::max(0.0, p.total_effective_sample_count);
    weighted_sum += n * *p.ranking_estimate();
    weights += n;
  }
  if (ranked.empty()) return ranked;
  // The typist's typical pattern time, each estimate counted by the timings behind it.
  const double typical = weights > 0.0 ? weighted_sum / weights : 0.0;
  // A pattern seen two or three times can look slow by chance: patterns with fewer than
  // PATTERN_RANK_MIN_SAMPLES timings come after the others, and within each group an
  // estimate is drawn toward the typical time by PATTERN_RANK_PRIOR_SAMPLES timings.
  // Without a count anywhere there is no evidence to weigh: the estimates rank alone.
  const double prior = weights > 0.0 ? PATTERN_RANK_PRIOR_SAMPLES : 0.0;
  // With a typical time of 0.2, n=30 and an estimate of 0.4 score (12+2)/40 = 0.35, while n=2 and
  // an estimate of 0.6 score (1.2+2)/12 ≈ 0.27.
  const auto weighed = [typical, prior](const PatternProgress& p) {
    const double n = std::max(0.0, p.total_effective_sample_count);
    // Reached only when no pattern has a count (prior is 0) and this one has none either.
    if (n + prior <= 0.0) return *p.ranking_estimate();
    return (n * *p.ranking_estimate() + prior * typical) / (n + prior);
  };
  struct Rank {
    bool scarce;
    double score;
    std::size_t index;
  };
  std::vector<Rank> order;
  for (std::size_t i = 0; i < ranked.size(); ++i)
    order.push_back(
        {ranked[i].total_effective_sample_count < PATTERN_RANK_MIN_SAMPLES, weighed(ranked[i]), i});
  std::stable_sort(order.begin(), order.end(), [](const Rank& a, const Rank& b) {
    // Non-scarce patterns come first; within a group, higher, slower scores come first, and the
    // stable sort keeps the history's order on ties.
    if (a.scarce != b.scarce) return b.scarce;
    return a.score > b.score;
  });
  std::vector<PatternProgress> out;
  for (std::size_t i = 0; i < order.size() && i < limit; ++i)
    out.push_back(std::move(ranked[order[i].index]));
  return out;
}

std::vector<ConfusionCount> top_confusions(const ProgressTable& table, std::size_t limit) {
  std::vector<ConfusionCount> ranked;
  for (const ConfusionCount& c : table.confusions)
    if (c.count >= 2) ranked.push_back(c);
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.count > b.count; });
  if (ranked.size() > limit) ranked.resize(limit);
  return ranked;
}

// The field order and kinds written here must match the reads in decode one for one; changing
// either side alone makes decode fail.
std::string NewestPatternHistory::encode(const NewestPatternHistory& history) {
  ByteWriter out;
  out.flag(history.found);
  out.maybe_f64(history.timestamp);
  out.u64(history.patterns.size());
  for (const PatternProgress& p : history.patterns) {
    out.text(p.pattern_id);
    out.text(p.pattern_type);
    out.maybe_f64(p.current_estimate);
    out.maybe_f64(p.recent_estimate);
    out.maybe_f64(p.long_term_estimate);
    out.text(p.trend);
    out.text(p.history_confidence);
    out.f64(p.total_effective_sample_count);
  }
  return out.take();
}

std::optional<NewestPatternHistory> NewestPatternHistory::decode(std::string_view bytes) {
  ByteReader in(bytes);
  NewestPatternHistory history;
  history.found = in.flag();
  history.timestamp = in.maybe_f64();
  const std::uint64_t n = in.count(67);
  history.patterns.reserve(n);
  // Stops as soon as the reader fails, so a damaged count cannot loop over missing entries.
  for (std::uint64_t i = 0; i < n && in.ok(); ++i) {
    PatternProgress p;
    p.pattern_id = in.text();
    p.pattern_type = in.text();
    p.current_estimate = in.maybe_f64();
    p.recent_estimate = in.maybe_f64();
    p.long_term_estimate = in.maybe_f64();
    p.trend = in.text();
    p.history_confidence = in.text();
    p.total_effective_sample_count = in.f64();
    history.patterns.push_back(std::move(p));
  }
  // Leftover or failed input is rejected as a whole rather than giving a partial history.
  if (!in.finished()) return std::nullopt;
  return history;
}

namespace {

constexpr SessionReader<NewestPatternHistory> kNewestReader{
    "newest pattern history", 2, &NewestPatternHistory::encode, &NewestPatternHistory::decode};

// Only these fields of each line are needed here.
constexpr std::string_view kNewestPatternFields[] = {"timestamp", "user", "pattern_history"};

bool take_newest_patterns(NewestPatternHistory& newest, std::string_view line,
                          const std::string& user) {
  const auto record = read_json_line_fields(line, kNewestPatternFields);
  if (!record || record_user(*record) != user) return false;
  const auto history = record->find("pattern_history");
  // A record whose history lacks a patterns object is not taken, so the search goes on to older
  // records.
  if (history == record->end() || !history->is_object()) return false;
  const auto patterns = history->find("patterns");
  if (patterns == history->end() || !patterns->is_object()) return false;
  newest.found = true;
  newest.timestamp = time_stamp_of(*record);
  newest.patterns = patterns_of_history(*history);
  return true;
}

LineFold<NewestPatternHistory> newest_patterns_fold(const std::string& user) {
  return {user,
          [user](const LineFile& file, std::uint64_t committed_end) {
            NewestPatternHistory newest;
            // Walks backward from committed_end; returning false once a record is taken stops at
            // the newest match.
            file.for_each_line_backward(committed_end, [&](std::string_view line) {
              return !take_newest_patterns(newest, line, user);
            });
            return newest;
          },
          [user](NewestPatternHistory& newest, std::string_view line) {
            NewestPatternHistory taken;
            if (take_newest_patterns(taken, line, user)) newest = std::move(taken);
          }};
}

}  // namespace

std::shared_ptr<const NewestPatternHistory> read_newest_pattern_history(SessionStore& store,
                                                                        const std::string& user,
                                                                        std::stop_token stop) {
  return store.read(kNewestReader, newest_patterns_fold(user), std::move(stop));
}

SessionReading newest_pattern_history_reading(const std::string& user) {
  return {kNewestReader, newest_patterns_fold(user)};
}

}  // namespace ks
