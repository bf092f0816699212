/*
 * Gathers one profile's sessions on one local date into a TodayFacts and turns those figures into
 * a plain-language story and a longer text report. Facts come either from a list of JSON sessions
 * or from the session store, whose fold reads each line's user and timestamp first and the
 * remaining fields only for lines that match. The store keeps the folded TodayFacts between runs
 * through encode and decode. Watch patterns rank the gathered letter transitions by mean flight
 * time. The story and the report both read the same TodayFacts, and the report adds the profile's
 * performance map.
 */
#include "records/today_summary.hpp"

#include <algorithm>
#include <cmath>

#include "records/session_store.hpp"
#include "records/summary_performance.hpp"
#include "support/byte_codec.hpp"
#include "support/json_fields.hpp"
#include "support/json_line_scan.hpp"
#include "support/json_lines.hpp"
#include "support/line_fold_cache.hpp"
#include "support/numbers.hpp"
#include "support/pytext.hpp"
#include "support/text.hpp"

namespace ks {
namespace {

// Timestamps beyond this many seconds (about 30,000 years) have no calendar date here.
constexpr double kLatestDatedSecond = 1e12;

// Rounds half to even at one decimal before formatting, so the story and report show figures such
// as 5.5 minutes the same way everywhere.
std::string one_decimal(double value) { return format_float(round_half_even(value, 1)); }

std::string count_text(long long n) { return std::to_string(n); }

}  // namespace

std::string get_today_date_string(Clock& clock) { return local_date(clock.now()); }

// Records without a finite numeric timestamp are rejected before any date is formed, so a
// malformed line never reaches local_date.
bool is_session_of_user_on(const Json& record, const std::string& user, const std::string& today) {
  if (!record.is_object()) return false;
  const auto stamp = record.find("timestamp");
  if (stamp == record.end() || !is_finite_number(*stamp)) return false;
  const double seconds = stamp->get<double>();
  // Written as a negated less-than so any value that fails the comparison is refused, not only
  // those that are too large.
  if (!(std::fabs(seconds) < kLatestDatedSecond)) return false;
  return record_user(record) == user && local_date(seconds) == today;
}

// Every call counts one session, even when all its other fields are missing or of a wrong type;
// those fields then add nothing.
void TodayFacts::add(const Json& session) {
  ++session_count;
  const auto duration = session.find("session_duration");
  if (duration != session.end() && is_finite_number(*duration))
    duration_seconds += duration->get<double>();
  // Only a value equal to JSON true counts; a missing member is compared as false.
  if (session.value("completed_clean", Json(false)) == Json(true)) ++clean_count;
  const auto errors = session.find("error_events");
  if (errors != session.end() && errors->is_array())
    error_event_count += static_cast<long long>(errors->size());
  const double wpm = calculate_wpm_from_saved_session(session);
  // Zero or negative speeds leave the range untouched; the first positive speed seeds both ends
  // through value_or. Speeds 40, 0, 35 give lowest 35 and highest 40.
  if (wpm > 0) {
    lowest_wpm = std::min(lowest_wpm.value_or(wpm), wpm);
    highest_wpm = std::max(highest_wpm.value_or(wpm), wpm);
  }
  const auto pressure = session.find("error_pressure");
  if (pressure != session.end() && pressure->is_string()) {
    // Levels are matched case-insensitively; any other string adds to no friction count.
    const std::string level = to_lower(pressure->get<std::string>());
    if (level == "high") ++high_friction;
    if (level == "medium") ++medium_friction;
    if (level == "low") ++low_friction;
  }
  const auto digraphs = session.find("digraphs");
  if (digraphs != session.end() && digraphs->is_array()) add_digraphs(*digraphs);
}

// Entries are skipped unless they have a string digraph of two or three characters after trimming
// and lower-casing, and a finite, non-negative flight_time.
void TodayFacts::add_digraphs(const Json& digraphs) {
  for (const Json& entry : digraphs) {
    if (!entry.is_object()) continue;
    const auto name = entry.find("digraph");
    if (name == entry.end() || !name->is_string()) continue;
    std::string pattern = to_lower(strip(name->get<std::string>()));
    const std::size_t length = text_length(pattern);
    if (length != 2 && length != 3) continue;
    const auto flight = entry.find("flight_time");
    if (flight == entry.end() || !is_finite_number(*flight)) continue;
    const double seconds = flight->get<double>();
    if (!(seconds >= 0)) continue;
    // The index records each pattern's slot in patterns, so the vector keeps first-appearance
    // order while repeats add to the same slot. "TH" and " th " both become "th" and share one
    // entry.
    auto [it, added] = pattern_index_.try_emplace(pattern, patterns.size());
    if (added) patterns.push_back({std::move(pattern)});
    patterns[it->second].total += seconds;
    ++patterns[it->second].count;
  }
}

// Writes the fields in a fixed order that decode reads back one for one; changing either order or
// a field's width breaks every stored state.
std::string TodayFacts::encode(const TodayFacts& f) {
  ByteWriter out;
  out.i64(f.session_count);
  out.f64(f.duration_seconds);
  out.i64(f.clean_count);
  out.i64(f.error_event_count);
  out.maybe_f64(f.lowest_wpm);
  out.maybe_f64(f.highest_wpm);
  out.i64(f.high_friction);
  out.i64(f.medium_friction);
  out.i64(f.low_friction);
  out.u64(f.patterns.size());
  for (const PatternTimes& p : f.patterns) {
    out.text(p.pattern);
    out.f64(p.total);
    out.i64(p.count);
  }
  return out.take();
}

std::optional<TodayFacts> TodayFacts::decode(std::string_view bytes) {
  ByteReader in(bytes);
  TodayFacts f;
  f.session_count = in.i64();
  f.duration_seconds = in.f64();
  f.clean_count = in.i64();
  f.error_event_count = in.i64();
  f.lowest_wpm = in.maybe_f64();
  f.highest_wpm = in.maybe_f64();
  f.high_friction = in.i64();
  f.medium_friction = in.i64();
  f.low_friction = in.i64();
  // Each pattern takes at least 24 bytes (an 8-byte text length, an f64 and an i64), so a count
  // the remaining bytes cannot hold fails the reader at once.
  const std::uint64_t n = in.count(24);
  for (std::uint64_t i = 0; i < n && in.ok(); ++i) {
    PatternTimes p;
    p.pattern = in.text();
    p.total = in.f64();
    p.count = in.i64();
    // Rebuilds the private index while reading; a pattern stored twice makes the whole state
    // invalid.
    if (!f.pattern_index_.try_emplace(p.pattern, f.patterns.size()).second) return std::nullopt;
    f.patterns.push_back(std::move(p));
  }
  // A short read or leftover bytes reject the state, so a damaged entry is never used.
  if (!in.finished()) return std::nullopt;
  return f;
}

TodayFacts today_facts_from_sessions(const std::vector<Json>& sessions) {
  TodayFacts facts;
  for (const Json& session : sessions) facts.add(session);
  return facts;
}

namespace {

constexpr std::string_view kWhoAndWhen[] = {"user", "timestamp"};

// Built once from today_session_fields as string_views, which stay valid because they point at
// string literals.
const std::vector<std::string_view>& session_fields() {
  static const std::vector<std::string_view> fields(std::begin(today_session_fields),
                                                    std::end(today_session_fields));
  return fields;
}

// Each line is first read for its user and time only; the rest of a record is read
// when it is one of today's sessions.
void add_line_if_today(TodayFacts& facts, const JsonLineFields& line, const std::string& user,
                       const std::string& today) {
  const auto head = line.fields(kWhoAndWhen);
  if (!head || !is_session_of_user_on(*head, user, today)) return;
  if (const auto session = line.fields(session_fields())) facts.add(*session);
}

// One kept state per profile and date: a run that passes midnight asks for two.
constexpr SessionReader<TodayFacts> kTodayReader{"today's facts", 4, &TodayFacts::encode,
                                                 &TodayFacts::decode};

// The fold reads user and timestamp plus every field add needs, and its key joins date, zone rule
// and user with NUL separators so the parts cannot run together.
LineFold<TodayFacts> today_fold(const std::string& user, const std::string& today) {
  std::vector<std::string_view> fields(std::begin(kWhoAndWhen), std::end(kWhoAndWhen));
  fields.insert(fields.end(), session_fields().begin(), session_fields().end());
  // Which records fall on the date depends on the zone: a state folded under another
  // zone's rule is another fold.
  return scanned_line_fold<TodayFacts>(
      "today " + today + '\0' + local_zone_rule(today) + '\0' + user, std::move(fields),
      [user, today](TodayFacts& facts, const JsonLineFields& line) {
        add_line_if_today(facts, line, user, today);
      });
}

}  // namespace

std::shared_ptr<const TodayFacts> read_today_facts(SessionStore& store, const std::string& user,
                                                   const std::string& today, std::stop_token stop) {
  return store.read(kTodayReader, today_fold(user, today), std::move(stop));
}

SessionReading today_facts_reading(const std::string& user, const std::string& today) {
  return {kTodayReader, today_fold(user, today)};
}

// Mean time is total over count. With "th" at 0.6 s over 3 and "ing" at 0.5 s over 2, "ing" (0.25)
// ranks above "th" (0.2). The stable sort keeps first-appearance order among equal means.
std::vector<WatchPattern> get_today_watch_patterns(const TodayFacts& facts, std::size_t max_count) {
  std::vector<WatchPattern> patterns;
  patterns.reserve(facts.patterns.size());
  for (const auto& p : facts.patterns)
    patterns.push_back({p.pattern, p.total / static_cast<double>(p.count), p.count});
  std::stable_sort(
      patterns.begin(), patterns.end(),
      [](const WatchPattern& a, const WatchPattern& b) { return a.average_time > b.average_time; });
  // A max_count of zero leaves no patterns.
  if (patterns.size() > max_count) patterns.resize(max_count);
  return patterns;
}

std::vector<WatchPattern> get_today_watch_patterns(const std::vector<Json>& sessions,
                                                   std::size_t max_count) {
  return get_today_watch_patterns(today_facts_from_sessions(sessions), max_count);
}

namespace {

// Used when no session of the date was found; it fills the same eleven keys as the full story.
Json story_without_sessions() {
  Json story = Json::object();
  story["headline"] = "KeyStave is ready to learn from today's practice.";
  story["subheadline"] =
      "Complete a few lessons, then come back here for a plain-language summary.";
  story["went_well_title"] = "What went well";
  story["went_well_body"] = "No completed lessons were found for today yet.";
  story["effort_title"] = "What took effort";
  story["effort_body"] =
      "KeyStave needs a few completed lessons before it can summarize typing friction.";
  story["watch_title"] = "What KeyStave is watching";
  story["watch_body"] = "Timing and correction patterns will appear here after practice.";
  story["next_title"] = "Next step";
  story["next_body"] = "Begin a lesson and type naturally.";
  story["small_details"] = "No saved lessons yet today.";
  return story;
}

// Quotes and comma-joins the three slowest patterns. An empty result tells the story to use its
// still-collecting watch text.
std::string watch_names(const TodayFacts& facts) {
  std::vector<std::string> names;
  for (const auto& p : get_today_watch_patterns(facts, 3)) names.push_back("'" + p.pattern + "'");
  return join(names, ", ");
}

// For 3 sessions of 330 seconds with 2 clean, the text starts "3 lesson(s) · 5.5 minute(s) · 2/3
// clean completion(s) · ". The WPM range appears only when a positive speed was seen.
std::string small_details(const TodayFacts& f) {
  const std::string s = count_text(f.session_count);
  const std::string dot = " \u00b7 ";
  std::string text = s + " lesson(s)" + dot + one_decimal(f.minutes()) + " minute(s)" + dot +
                     count_text(f.clean_count) + "/" + s + " clean completion(s)" + dot;
  if (f.lowest_wpm)
    return text + "WPM range today: " + one_decimal(*f.lowest_wpm) + " - " +
           one_decimal(*f.highest_wpm);
  return text + "WPM range today: not available";
}

std::pair<std::string, std::string> headlines(const TodayFacts& f) {
  const long long s = f.session_count, k = f.clean_count, h = f.high_friction;
  // An all-clean day wins even with high friction. After that, two or more high-friction lessons
  // come next, then friction outweighing low. With 4 sessions, 3 clean, 1 high, 1 medium and 1
  // low, 2 > 1 picks the correction-data lines.
  if (k == s)
    return {"You completed every lesson cleanly today.",
            "KeyStave saw " + count_text(s) + " exact match lesson(s) over " +
                one_decimal(f.minutes()) + " minute(s) of practice."};
  if (h >= 2)
    return {"You worked through some tougher lines today.",
            "You completed the lessons, and those higher-effort moments gave KeyStave useful "
            "information about what can become smoother with practice."};
  if (f.medium_friction + h > f.low_friction)
    return {"You completed practice with useful correction data.",
            "You kept going through a few extra corrections, giving KeyStave a clearer picture "
            "of where practice can feel smoother."};
  return {"Today looked manageable overall.", "KeyStave saw " + count_text(s) +
                                                  " completed lesson(s) and mostly steady practice "
                                                  "signals."};
}

std::string effort_body(const TodayFacts& f) {
  const long long e = f.error_event_count;
  // No events wins over any friction counts, so a day with high friction but zero events still
  // gets the rhythm text.
  if (e == 0)
    return "KeyStave did not record correction events today. It mostly gathered rhythm and "
           "timing information.";
  if (f.high_friction >= 2)
    return "KeyStave saw " + count_text(e) + " correction/error event(s), with " +
           count_text(f.high_friction) +
           " higher-friction lesson(s). Those tougher lines help KeyStave learn where practice "
           "can feel smoother over time.";
  return "KeyStave saw " + count_text(e) +
         " correction/error event(s). Most of that is treated as practice friction, not as a "
         "judgment of ability.";
}

std::string next_body(const TodayFacts& f, bool watching) {
  // Fewer than five sessions takes precedence over every other signal.
  if (f.session_count < 5)
    return "Complete a few more lessons so KeyStave can build a stronger picture of today's "
           "typing rhythm.";
  if (f.high_friction >= 2)
    return "A gentle or balanced practice set makes sense next. KeyStave uses rough lines as "
           "useful data without turning them into repeated pressure.";
  if (watching)
    return "Keep practicing normally. KeyStave has enough signal to start watching specific "
           "transitions without making the session feel too technical.";
  return "Keep practicing normally. KeyStave is still building a clearer picture from timing, "
         "correction, and completion signals.";
}

}  // namespace

Json build_today_learning_story_data(const TodayFacts& f) {
  if (f.session_count == 0) return story_without_sessions();
  const std::string names = watch_names(f);
  const auto [headline, subheadline] = headlines(f);
  Json story = Json::object();
  story["headline"] = headline;
  story["subheadline"] = subheadline;
  story["went_well_title"] = "What went well";
  story["went_well_body"] =
      f.clean_count == f.session_count
          ? "Every completed lesson ended as an exact match. That matters more than raw speed "
            "because it means the lines were finished successfully."
          : "You finished " + count_text(f.clean_count) + " out of " + count_text(f.session_count) +
                " lesson(s) as clean matches. KeyStave still learns valuable information from "
                "imperfect matches and treats those sentences as practice signals, not failures.";
  story["effort_title"] = "What took extra effort";
  story["effort_body"] = effort_body(f);
  story["watch_title"] = "What KeyStave is watching";
  story["watch_body"] =
      names.empty()
          ? "KeyStave is still collecting enough transition timing to choose stronger watch "
            "areas."
          : "KeyStave is currently watching transitions like " + names +
                ". These may help guide future lesson choices.";
  story["next_title"] = "Suggested next step";
  story["next_body"] = next_body(f, !names.empty());
  story["small_details"] = small_details(f);
  return story;
}

namespace {

// The underline has one dash per character of the heading, counted by text_length, not by bytes.
void add_heading(std::vector<std::string>& lines, const std::string& heading) {
  lines.push_back(heading);
  lines.push_back(std::string(text_length(heading), '-'));
}

// A missing key prints the way py_str prints a JSON null, as does a key stored with a null value.
std::string figure(const Json& summary, const char* key) {
  const auto it = summary.find(key);
  return it == summary.end() ? py_str(Json(nullptr)) : py_str(*it);
}

}  // namespace

std::string build_today_learning_summary_text(const std::string& user, const std::string& today,
                                              const TodayFacts& facts, const Json& performance) {
  // The report reuses the story texts, so both screens always say the same thing for the same
  // facts.
  const Json story = build_today_learning_story_data(facts);
  auto text = [&](const char* key) { return story[key].get<std::string>(); };
  std::vector<std::string> lines;
  add_heading(lines, "DAILY SUMMARY DETAILS");
  lines.insert(lines.end(), {"User: " + user, "Date: " + today, ""});
  add_heading(lines, "PLAIN-LANGUAGE SUMMARY");
  lines.insert(lines.end(), {text("headline"), text("subheadline"), "",
                             "What went well: " + text("went_well_body"), "",
                             "What took extra effort: " + text("effort_body"), "",
                             "What KeyStave is watching: " + text("watch_body"), "",
                             "Suggested next step: " + text("next_body"), ""});
  add_heading(lines, "TODAY'S SESSION DATA");
  lines.insert(lines.end(),
               {"Sessions today: " + count_text(facts.session_count), text("small_details"), ""});
  add_heading(lines, "CURRENT PROFILE PERFORMANCE");
  const auto minutes = performance.find("total_testing_minutes");
  lines.insert(lines.end(),
               {"Total testing minutes: " + (minutes != performance.end() && minutes->is_number()
                                                 ? one_decimal(minutes->get<double>())
                                                 : py_str(Json(nullptr))),
                "Practice sessions: " + figure(performance, "session_count"),
                "First WPM: " + figure(performance, "first_wpm"),
                "Latest WPM: " + figure(performance, "latest_wpm"),
                "Average WPM: " + figure(performance, "average_wpm"),
                "Best WPM: " + figure(performance, "best_wpm"),
                "Change from first to latest: " + figure(performance, "wpm_change"), ""});
  add_heading(lines, "ERROR / FRICTION SUMMARY");
  lines.insert(lines.end(),
               {"Total error events: " + figure(performance, "total_error_events"),
                "Average errors per session: " + figure(performance, "average_errors_per_session"),
                "Cleanly completed sessions: " + figure(performance, "completed_clean_count"),
                "Low friction sessions: " + figure(performance, "low_pressure_sessions"),
                "Medium friction sessions: " + figure(performance, "medium_pressure_sessions"),
                "High friction sessions: " + figure(performance, "high_pressure_sessions"), ""});
  add_heading(lines, "WATCHED PATTERNS");
  // The report lists up to five patterns with means rounded half-even to four decimals, where the
  // story names only three.
  const auto watched = get_today_watch_patterns(facts, 5);
  for (const auto& p : watched)
    lines.push_back("- " + p.pattern + ": average transition " +
                    format_float(round_half_even(p.average_time, 4)) + " seconds across " +
                    count_text(p.count) + " sample(s)");
  if (watched.empty()) lines.push_back("No watched transition patterns available yet.");
  lines.push_back("");
  add_heading(lines, "NOTE");
  lines.push_back(
      "This details screen is meant for beta review. The main summary screen should remain the "
      "user-facing explanation.");
  // Lines are joined without a final newline.
  return join(lines, "\n");
}

}  // namespace ks
