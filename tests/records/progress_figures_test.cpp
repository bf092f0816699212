// The progress figures against values worked out by hand on a small file.
#include "records/progress_figures.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <tuple>

#include "core/keyboard.hpp"
#include "records/progress_export.hpp"
#include "records/session_records.hpp"
#include "support/files.hpp"
#include "testing/progress_fixture.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

// Each test gets its own temporary copy of the fixture file. Members initialise in declaration
// order, so dir exists before file is written and file exists before the store opens it.
struct ProgressFile {
  testing::TempDir dir;
  std::filesystem::path file = dir.write("typing_sessions.json", testing::progress_fixture());
  SessionRecords store{file};
};

// Returns a shared default tally for keys absent from the table, so expectations on unseen keys
// read zero counts instead of failing a lookup.
const KeyTally& tally(const ProgressTable& table, const std::string& key) {
  static const KeyTally none;
  const auto it = table.keys.find(key);
  return it == table.keys.end() ? none : it->second;
}

// Fields of the wrong type read as missing, so the second Guest session has no pressure or
// quality. Duration keeps whether the stored value was an integer (3) or a float (1.5).
TEST(ProgressFigures, SessionsOfTheProfileWithWrongTypesReadAsMissing) {
  ProgressFile f;
  const auto table = f.store.progress("Guest");
  ASSERT_EQ(table->sessions.size(), 2u);
  const ProgressSession& a = table->sessions[0];
  EXPECT_EQ(a.timestamp, 1700000000.0);
  EXPECT_EQ(a.target_text, "Hi, \"yo\"");
  EXPECT_EQ(a.typed_length, 8u);
  EXPECT_DOUBLE_EQ(a.wpm, 20.0);
  EXPECT_EQ(a.errors, 1u);
  EXPECT_EQ(a.pressure, "low");
  EXPECT_EQ(a.quality, "good");
  EXPECT_FALSE(a.duration.is_float);
  EXPECT_EQ(a.duration.integer, 3);
  EXPECT_TRUE(a.completed_clean);

  const ProgressSession& c = table->sessions[1];
  EXPECT_EQ(c.timestamp, 1700086400.5);
  EXPECT_EQ(c.typed_length, 4u);
  EXPECT_DOUBLE_EQ(c.wpm, 40.0);
  EXPECT_EQ(c.errors, 5u);  // every entry, as the performance summary counts them
  EXPECT_EQ(c.pressure, std::nullopt);
  EXPECT_EQ(c.quality, std::nullopt);
  EXPECT_TRUE(c.duration.is_float);
  EXPECT_EQ(c.duration.real, 1.5);
  EXPECT_FALSE(c.completed_clean);

  // Records are grouped by user name: Ana's single record is kept apart, and an unknown name
  // yields a table with no sessions.
  ASSERT_EQ(f.store.progress("Ana")->sessions.size(), 1u);
  EXPECT_TRUE(f.store.progress("Nobody")->sessions.empty());
}

TEST(ProgressFigures, PerKeyTimingsAndErrorRates) {
  ProgressFile f;
  const auto table = f.store.progress("Guest");
  const KeyTally& i = tally(*table, "i");
  EXPECT_EQ(i.flight_count, 2u);  // 0.2 and 0.4; "fast" is no time, Ana's 9.0 not Guest's
  EXPECT_DOUBLE_EQ(i.flight_sum, 0.6);
  EXPECT_EQ(i.dwell_count, 3u);
  EXPECT_DOUBLE_EQ(i.dwell_sum, 0.28);
  EXPECT_EQ(i.expected, 4u);        // "Hi, ..." once, "iiIo" three times
  EXPECT_EQ(i.mistakes_began, 3u);  // i->o twice, I->o once
  const KeyTally& o = tally(*table, "o");
  EXPECT_EQ(o.flight_count, 2u);  // 0.3 and 0.5; the correction entry is no keystroke of o
  EXPECT_DOUBLE_EQ(o.flight_sum, 0.8);
  EXPECT_EQ(o.dwell_count, 1u);
  EXPECT_EQ(o.expected, 2u);
  EXPECT_EQ(o.mistakes_began, 1u);
  EXPECT_EQ(tally(*table, " ").expected, 1u);
  EXPECT_EQ(tally(*table, "\"").expected, 2u);
  EXPECT_EQ(table->keys.count("ab"), 0u);
  EXPECT_EQ(table->keys.count("backspace"), 0u);

  // Heat figures come back in the requested key order. A flight value is flight_sum divided by
  // flight_count, so i gives 0.6 / 2 = 0.3 and o gives 0.8 / 2 = 0.4.
  const std::vector<std::string> keys = {"i", "o", "h", "u"};
  const auto flight = build_key_heat(*table, KeyMeasure::flight, keys);
  EXPECT_DOUBLE_EQ(*flight[0].value, 0.3);
  EXPECT_DOUBLE_EQ(*flight[1].value, 0.4);
  EXPECT_EQ(flight[2].value, std::nullopt);  // H was the first key: no flight time
  // u appears nowhere in Guest's sessions, so its tally is the empty default with zero samples.
  EXPECT_EQ(flight[3].samples, 0u);
  const auto dwell = build_key_heat(*table, KeyMeasure::dwell, keys);
  EXPECT_NEAR(*dwell[0].value, 0.28 / 3, 1e-12);
  EXPECT_DOUBLE_EQ(*dwell[2].value, 0.1);
  // Error rate is mistakes_began divided by expected: i gives 3 / 4 = 0.75, o gives 1 / 2 = 0.5,
  // and h gives 0.0 because it was expected but began no mistake.
  const auto errors = build_key_heat(*table, KeyMeasure::error_rate, keys);
  EXPECT_DOUBLE_EQ(*errors[0].value, 0.75);
  EXPECT_EQ(errors[0].samples, 4u);
  EXPECT_DOUBLE_EQ(*errors[1].value, 0.5);
  EXPECT_DOUBLE_EQ(*errors[2].value, 0.0);
  // With at most four expected occurrences per key here, no figure is marked enough.
  for (const auto& figure : errors) EXPECT_FALSE(figure.enough) << figure.key;
}

TEST(ProgressFigures, ConfusionsThatCameBackMostFrequentFirstTiesInFirstSeenOrder) {
  ProgressFile f;
  // i -> o twice; o -> u and I -> o once each, which did not come back.
  const auto confusions = top_confusions(*f.store.progress("Guest"));
  ASSERT_EQ(confusions.size(), 1u);
  EXPECT_EQ(confusions[0].expected, "i");
  EXPECT_EQ(confusions[0].typed, "o");
  EXPECT_EQ(confusions[0].count, 2u);

  // A hand-built table checks the ordering alone. The counts 3, 3 and 2 lead, the two 3s keep
  // their insertion order, and entries with count 1 drop out. The second argument caps how many
  // come back.
  ProgressTable table;
  for (const auto& [expected, typed, count] :
       std::vector<std::tuple<std::string, std::string, std::size_t>>{
           {"a", "s", 1}, {"d", "f", 3}, {"g", "h", 2}, {"j", "k", 3}, {"l", ";", 1}})
    table.confusions.push_back({expected, typed, count});
  std::string shown;
  for (const auto& c : top_confusions(table)) shown += c.expected + c.typed + " ";
  EXPECT_EQ(shown, "df jk gh ");
  EXPECT_EQ(top_confusions(table, 1).size(), 1u);
}

TEST(ProgressFigures, PatternsFromTheProfilesNewestHistorySlowestFirst) {
  ProgressFile f;
  const auto guest = f.store.newest_pattern_history("Guest");
  ASSERT_TRUE(guest->found);
  EXPECT_EQ(guest->timestamp, 1700086400.5);
  EXPECT_EQ(guest->patterns.size(), 3u);  // "xx" is not an entry
  // Only patterns with an estimate are chosen, so two of the three remain.
  const auto chosen = choose_patterns_to_work_on(*guest);
  ASSERT_EQ(chosen.size(), 2u);  // "zz" has no estimate
  // "ii" is slower but timed twice only: the six timings of "io" rank first.
  EXPECT_EQ(chosen[1].pattern_id, "ii");
  // io's current estimate of 0.3 is below both its recent 0.5 and its long-term 0.4, hence the
  // faster_than_recent trend, and six effective timings still give only low history confidence.
  EXPECT_EQ(chosen[1].ranking_estimate(), 0.6);
  const PatternProgress& io = chosen[0];
  EXPECT_EQ(io.pattern_id, "io");
  EXPECT_EQ(io.current_estimate, 0.3);
  EXPECT_EQ(io.recent_estimate, 0.5);
  EXPECT_EQ(io.long_term_estimate, 0.4);
  EXPECT_EQ(io.trend, "faster_than_recent");
  EXPECT_EQ(io.history_confidence, "low");
  EXPECT_EQ(io.total_effective_sample_count, 6.0);

  // Ana's newest history holds one pattern; a profile with no records reports found as false.
  const auto ana = f.store.newest_pattern_history("Ana");
  ASSERT_EQ(ana->patterns.size(), 1u);
  EXPECT_EQ(ana->patterns[0].pattern_id, "qq");
  EXPECT_FALSE(f.store.newest_pattern_history("Nobody")->found);
}

// Sets only the id, the recent estimate and the sample count, the three inputs the ranking cases
// vary.
PatternProgress timed_pattern(const std::string& id, double estimate, double samples) {
  PatternProgress p;
  p.pattern_id = id;
  p.recent_estimate = estimate;
  p.total_effective_sample_count = samples;
  return p;
}

// Ranking weighs each estimate by how many timings back it. In the first case, ith at 0.62 from
// two timings falls below both th at 0.41 from 33 and an at 0.22 from 40. With equal timings or
// none, the order is plain slowest first.
TEST(ProgressFigures, WellEvidencedSlowPatternsRankFirst) {
  struct Case {
    const char* name;
    std::vector<PatternProgress> patterns;
    std::string order;
  };
  const std::vector<Case> cases = {
      {"a slow guess from two timings below a slow pattern timed 33 times",
       {timed_pattern("ith", 0.62, 2), timed_pattern("th", 0.41, 33),
        timed_pattern("an", 0.22, 40)},
       "th an ith "},
      {"a slow pattern with many timings above slower ones with a few",
       {timed_pattern("qu", 0.50, 5), timed_pattern("an", 0.20, 60), timed_pattern("he", 0.21, 50),
        timed_pattern("er", 0.42, 36), timed_pattern("zy", 0.48, 4)},
       "er qu zy he an "},
      {"equal evidence keeps slowest first",
       {timed_pattern("a", 0.2, 12), timed_pattern("b", 0.4, 12), timed_pattern("c", 0.3, 12)},
       "b c a "},
      {"no timings at all still ranks by estimate",
       {timed_pattern("a", 0.2, 0), timed_pattern("b", 0.4, 0)},
       "b a "},
  };
  for (const auto& c : cases) {
    NewestPatternHistory history;
    history.found = true;
    history.patterns = c.patterns;
    std::string order;
    for (const auto& p : choose_patterns_to_work_on(history)) order += p.pattern_id + " ";
    EXPECT_EQ(order, c.order) << c.name;
  }
}

// Figures already computed are kept by the store and extended by the appended lines. They must
// equal what a new SessionRecords gets from reading the whole file. Ana's line leaves Guest's
// figures alone, while the new Guest line adds an o flight of 0.7 and a third i-to-o confusion.
TEST(ProgressFigures, AppendedRecordsExtendTheKeptFiguresLikeAFreshRead) {
  ProgressFile f;
  f.store.progress("Guest");
  f.store.newest_pattern_history("Guest");
  append_line(f.file, R"({"user": "Ana", "target_text": "zz"})");
  append_line(f.file,
              R"({"timestamp": 1700090000, "target_text": "oi", "error_events": [)"
              R"({"expected_char": "i", "typed_char": "o"}], "pattern_history": {"patterns": {}},)"
              R"( "keystrokes": [{"key": "O", "flight_time": 0.7, "dwell_time": 0.2}]})");
  const auto kept = f.store.progress("Guest");
  SessionRecords fresh(f.file);
  const auto read = fresh.progress("Guest");
  ASSERT_EQ(kept->sessions.size(), 3u);
  ASSERT_EQ(read->sessions.size(), 3u);
  EXPECT_EQ(kept->sessions[2].target_text, "oi");
  EXPECT_EQ(kept->keys.size(), read->keys.size());
  for (const auto& [key, t] : read->keys) {
    EXPECT_EQ(tally(*kept, key).flight_sum, t.flight_sum) << key;
    EXPECT_EQ(tally(*kept, key).expected, t.expected) << key;
    EXPECT_EQ(tally(*kept, key).mistakes_began, t.mistakes_began) << key;
  }
  EXPECT_EQ(tally(*kept, "o").flight_count, 3u);
  EXPECT_EQ(top_confusions(*kept)[0].count, 3u);
  // The newest history is now the appended one, though it has no patterns yet.
  const auto newest = f.store.newest_pattern_history("Guest");
  EXPECT_TRUE(newest->found);
  EXPECT_TRUE(newest->patterns.empty());
}

// Sets only the fields the speed series reads: the time, the speed and whether the session
// finished clean.
ProgressSession session_at(std::optional<double> t, double wpm, bool clean) {
  ProgressSession s;
  s.timestamp = t;
  s.wpm = wpm;
  s.completed_clean = clean;
  return s;
}

// Twelve timed sessions have wpm 0 to 11 and are clean on even indices, plus one without a
// timestamp that the series leaves out. The swap shows points come out sorted by time. Point 1
// averages 0 and 1 to 0.5, with one of its two sessions clean.
TEST(ProgressFigures, SpeedSeriesPerSessionWithMovingAverageAndCleanRate) {
  std::vector<ProgressSession> sessions;
  for (int i = 0; i < 12; ++i) sessions.push_back(session_at(100.0 + i, i, i % 2 == 0));
  sessions.insert(sessions.begin() + 3, session_at(std::nullopt, 99, true));  // no place in time
  std::swap(sessions[0], sessions[1]);  // out of time order in the file
  const SpeedSeries series = build_speed_series(sessions);
  EXPECT_FALSE(series.per_day);
  ASSERT_EQ(series.points.size(), 12u);
  EXPECT_EQ(series.points[0].wpm, 0.0);
  EXPECT_EQ(series.points[1].average_wpm, 0.5);
  EXPECT_EQ(series.points[1].clean_rate, 50.0);
  EXPECT_EQ(series.points[11].time, 111.0);
  EXPECT_EQ(series.points[11].average_wpm, 6.5);  // points 2..11
  EXPECT_EQ(series.points[11].clean_rate, 50.0);
}

// `count` sessions spread evenly over `days` days, named "d00", "d01", ... by day_name.
std::vector<ProgressSession> sessions_over(std::size_t count, std::size_t days) {
  // Session i lands on day i * days / count in integer division, at 1000 s per day plus i seconds.
  // For example, 6 sessions over 3 days give days 0, 0, 1, 1, 2, 2, and times keep increasing.
  std::vector<ProgressSession> sessions;
  for (std::size_t i = 0; i < count; ++i)
    sessions.push_back(session_at(1000.0 * static_cast<double>(i * days / count) + i, 30, true));
  return sessions;
}
std::string day_name(double t) {
  // The day is the time divided by 1000, truncated, so 1030 falls on d01; numbers below ten are
  // zero-padded to two digits.
  const int day = static_cast<int>(t / 1000.0);
  return std::string("d") + (day < 10 ? "0" : "") + std::to_string(day);
}

// Outcomes: 60 sessions over 30 days keep a point per session, while 61 over 10 days switch to
// days. 61 over 9 days and 500 in one day stay per session, and 700 over 40 days switch.
TEST(ProgressFigures, LongHistoriesOverManyDaysHaveAPointPerDay) {
  struct Case {
    std::size_t sessions, days;
    bool per_day;
  };
  // A busy single day keeps a point per session: one dot per day would leave one dot.
  for (const Case c : {Case{60, 30, false}, Case{61, 10, true}, Case{61, 9, false},
                       Case{500, 1, false}, Case{700, 40, true}}) {
    SCOPED_TRACE(std::to_string(c.sessions) + " sessions over " + std::to_string(c.days));
    const SpeedSeries series =
        build_speed_series(sessions_over(c.sessions, c.days), SPEED_SESSION_POINTS_LIMIT, day_name);
    EXPECT_EQ(series.per_day, c.per_day);
    EXPECT_EQ(series.sessions, c.sessions);
    EXPECT_EQ(series.days, c.days);
    EXPECT_EQ(series.points.size(), c.per_day ? c.days : c.sessions);
  }

  // Three sessions on two days, repeated ten times 2000 s apart, give twenty days, and a limit of
  // 2 makes the series go per day. Day d00 has wpm 10 and 20, so its point sits at the later time
  // 20 with mean 15 and one of two sessions clean. The moving average then uses the daily means,
  // (15 + 60) / 2 = 37.5, while the clean rate counts sessions: 2 clean of 3.
  const std::vector<ProgressSession> sessions = {
      session_at(10, 10, true), session_at(20, 20, false), session_at(1030, 60, true)};
  std::vector<ProgressSession> many;
  for (int day = 0; day < 10; ++day)
    for (const auto& s : sessions)
      many.push_back(session_at(*s.timestamp + day * 2000, s.wpm, s.completed_clean));
  const SpeedSeries series = build_speed_series(many, 2, day_name);
  ASSERT_TRUE(series.per_day);
  ASSERT_EQ(series.points.size(), 20u);
  EXPECT_EQ(series.points[0].time, 20.0);
  EXPECT_EQ(series.points[0].day, "d00");
  EXPECT_EQ(series.points[0].wpm, 15.0);
  EXPECT_EQ(series.points[0].sessions, 2u);
  EXPECT_EQ(series.points[0].clean_rate, 50.0);
  EXPECT_EQ(series.points[1].average_wpm, 37.5);
  EXPECT_NEAR(series.points[1].clean_rate, 200.0 / 3, 1e-12);
  // No sessions give no points.
  EXPECT_TRUE(build_speed_series({}).points.empty());
}

// Spans group consecutive points without splitting a day and stay within limit. Ten days into four
// spans gives 2, 3, 2 and 3 days, and 6 per-session points over 3 days give one span per day.
TEST(ProgressFigures, DaySpansNameEachDayOnceAndStayFew) {
  struct Case {
    std::size_t sessions, days, limit;
    std::string spans;  // first-last day of each span
  };
  const std::vector<Case> cases = {
      {6, 3, 8, "d00-d00 d01-d01 d02-d02 "},
      {10, 10, 4, "d00-d01 d02-d04 d05-d06 d07-d09 "},
      {3, 1, 8, "d00-d00 "},
  };
  for (const auto& c : cases) {
    const SpeedSeries series = build_speed_series(sessions_over(c.sessions, c.days), 60, day_name);
    std::string spans;
    std::size_t next = 0;
    for (const DaySpan& span : day_spans(series, c.limit)) {
      spans += span.first_day + "-" + span.last_day + " ";
      EXPECT_EQ(span.first, next);  // every point in exactly one span, in order
      next = span.last + 1;
    }
    EXPECT_EQ(next, series.points.size());
    EXPECT_EQ(spans, c.spans);
  }
}

// Sets TZ to UTC for the object's lifetime. On destruction it restores the previous value, or
// unsets TZ if there was none. The default member initialisers run before the constructor body, so
// old and had capture TZ before it changes. tzset makes the C library reread TZ after each change.
struct UtcZone {
  std::string old = std::getenv("TZ") ? std::getenv("TZ") : "";
  bool had = std::getenv("TZ") != nullptr;
  UtcZone() { set("UTC"); }
  ~UtcZone() {
    if (had)
      ::setenv("TZ", old.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  static void set(const char* zone) {
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
};

// Times step 1000 s from the same start as the fixture; under UTC seven fall before midnight, so
// points 6 and 7 carry different day names, and day_spans without a limit gives one span per day.
TEST(ProgressFigures, LocalDaysSplitAtLocalMidnight) {
  UtcZone utc;
  std::vector<ProgressSession> sessions;
  // From 22:13:20 on one day, every 1000 s: seven sessions before midnight.
  for (int i = 0; i < 70; ++i) sessions.push_back(session_at(1700000000.0 + i * 1000, 30, true));
  const SpeedSeries series = build_speed_series(sessions);
  ASSERT_FALSE(series.per_day);  // two days only: a point per session
  EXPECT_EQ(series.days, 2u);
  EXPECT_EQ(series.points[6].day, "2023-11-14");
  EXPECT_EQ(series.points[7].day, "2023-11-15");
  const auto spans = day_spans(series);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].last, 6u);
  EXPECT_EQ(spans[1].first, 7u);
}

// Rows end in CRLF, and a field holding a comma or quote is wrapped in quotes with inner quotes
// doubled. wpm shows one decimal, and missing pressure and quality are empty in CSV and null in
// JSON lines. Duration keeps its integer or float form.
TEST(ProgressExport, CsvQuotesByRfc4180AndJsonLinesCarryTheSameRows) {
  UtcZone utc;
  ProgressFile f;
  const auto& sessions = f.store.progress("Guest")->sessions;
  EXPECT_EQ(export_sessions(sessions, ExportFormat::csv),
            "time,target,typed_length,wpm,errors,pressure,quality,duration\r\n"
            "2023-11-14 22:13:20,\"Hi, \"\"yo\"\"\",8,20.0,1,low,good,3\r\n"
            "2023-11-15 22:13:20,iiIo,4,40.0,5,,,1.5\r\n");
  EXPECT_EQ(export_sessions(sessions, ExportFormat::jsonl),
            "{\"time\": \"2023-11-14 22:13:20\", \"target\": \"Hi, \\\"yo\\\"\", "
            "\"typed_length\": 8, \"wpm\": 20.0, \"errors\": 1, \"pressure\": \"low\", "
            "\"quality\": \"good\", \"duration\": 3}\n"
            "{\"time\": \"2023-11-15 22:13:20\", \"target\": \"iiIo\", \"typed_length\": 4, "
            "\"wpm\": 40.0, \"errors\": 5, \"pressure\": null, \"quality\": null, "
            "\"duration\": 1.5}\n");
  ProgressSession odd;
  odd.target_text = "line\nbreak\r";
  // substr(63) skips the 61-character header and its CRLF. The row then starts with an empty time
  // field for a session without a timestamp, and the line breaks inside the target force quoting.
  EXPECT_EQ(export_sessions(std::vector{odd}, ExportFormat::csv).substr(63),
            ",\"line\nbreak\r\",0,0.0,0,,,0\r\n");
  // Format names are parsed case-sensitively.
  EXPECT_EQ(export_format_from_text("csv"), ExportFormat::csv);
  EXPECT_EQ(export_format_from_text("jsonl"), ExportFormat::jsonl);
  EXPECT_EQ(export_format_from_text("CSV"), std::nullopt);
}

// A sentence a spreadsheet would run as a formula is exported as the text it is;
// texts that merely contain such signs, numbers and the JSON rows stay as they were.
TEST(ProgressExport, CellsThatLookLikeFormulasStayText) {
  // A target starting with =, +, -, @ or a tab gets a leading apostrophe, and a cell that also
  // needs quotes is quoted around the prefixed text. The numeric wpm of -1.5 is not prefixed, and
  // the JSON row keeps the target exactly.
  const struct {
    std::string target, csv_cell;
  } cases[] = {
      {"=1+2", "'=1+2"}, {"+SUM(A1)", "'+SUM(A1)"}, {"-2, said he", "\"'-2, said he\""},
      {"@cmd", "'@cmd"}, {"\tx", "'\tx"},           {"a=b+c-d@e", "a=b+c-d@e"},
      {"", ""},
  };
  for (const auto& c : cases) {
    ProgressSession s;
    s.target_text = c.target;
    s.wpm = -1.5;
    EXPECT_EQ(export_sessions(std::vector{s}, ExportFormat::csv).substr(63),
              "," + c.csv_cell + ",0,-1.5,0,,,0\r\n")
        << c.target;
    EXPECT_EQ(export_row(s)["target"], c.target);
  }
}

// Letters, digits, spaces, hyphens, underscores and dots survive. Path separators, other reserved
// punctuation, tab and DEL each become one underscore, and a 300-character name is cut to 212
// characters.
TEST(ProgressExport, SuggestedFileNameKeepsLettersOfAnyAlphabet) {
  const struct {
    std::string user, name;
  } cases[] = {
      {"Guest", "keystave-sessions-Guest.csv"},
      {"Zo\xc3\xab \xc3\x9cnal", "keystave-sessions-Zo\xc3\xab \xc3\x9cnal.csv"},
      {"\xd0\x98\xd1\x8f-1_x.y", "keystave-sessions-\xd0\x98\xd1\x8f-1_x.y.csv"},
      {"a/b\\c:d*e?f\"g<h>i|j\tk\x7f", "keystave-sessions-a_b_c_d_e_f_g_h_i_j_k_.csv"},
      {std::string(300, 'z'), "keystave-sessions-" + std::string(212, 'z') + ".csv"},
  };
  for (const auto& c : cases) EXPECT_EQ(export_file_name(c.user), c.name) << c.user;
}

// A finite number, integer or not, gives a time; a value as large as 1e300 or a boolean gives
// none.
TEST(ProgressExport, FarOffTimeStampsHaveNoTime) {
  EXPECT_EQ(time_stamp_of(Json{{"timestamp", 1e300}}), std::nullopt);
  EXPECT_EQ(time_stamp_of(Json{{"timestamp", true}}), std::nullopt);
  EXPECT_EQ(time_stamp_of(Json{{"timestamp", 5}}), 5.0);
}

}  // namespace
}  // namespace ks
