/*
 * Tests today's learning summary. Session records are built as JSON by helpers, reduced to
 * TodayFacts by today_facts_from_sessions, and turned into story texts, watch patterns and a
 * details report. A fixture appends records to a sessions file and checks that the facts a
 * SessionRecords keeps equal a full reread filtered with is_session_of_user_on. That check covers
 * odd timestamps, wrong field types and broken lines. Times are built from the local wall clock so
 * the date checks hold in any time zone.
 */
#include "records/today_summary.hpp"

#include <gtest/gtest.h>

#include <ctime>

#include "core/session_record.hpp"
#include "records/session_records.hpp"
#include "records/session_store.hpp"
#include "records/summary_performance.hpp"
#include "support/files.hpp"
#include "support/json_lines.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

// Seconds since the epoch of a local wall-clock time, so the cases hold in any time zone.
double local_seconds(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // -1 lets mktime work out daylight saving for that date, so the result is the given wall-clock
  // time.
  tm.tm_isdst = -1;
  return static_cast<double>(std::mktime(&tm));
}

// Midday keeps the default timestamp well inside kToday.
const double kNoon = local_seconds(2026, 3, 14, 12, 0, 0);
const std::string kToday = "2026-03-14";

// Defaults make a clean, low-pressure 30 s lesson of 50 keystrokes with no errors or digraphs.
// Tests change single fields with designated initializers.
struct Session {
  std::string pressure = "low";
  bool clean = true;
  int errors = 0;
  double seconds = 30.0;
  int keystrokes = 50;
  Json digraphs = Json::array();
};

// A null user leaves out the key, which makes the record Guest's. Each keystroke and error event
// is a minimal entry, so only their counts matter.
Json record(const Session& s, double timestamp = kNoon, const char* user = "Ana") {
  Json r = Json::object();
  r["timestamp"] = timestamp;
  if (user) r["user"] = user;
  r["session_duration"] = s.seconds;
  r["keystrokes"] = Json::array();
  for (int i = 0; i < s.keystrokes; ++i) r["keystrokes"].push_back({{"key", "a"}});
  r["digraphs"] = s.digraphs;
  r["error_events"] = Json::array();
  for (int i = 0; i < s.errors; ++i) r["error_events"].push_back({{"error_type", "wrong_key"}});
  r["completed_clean"] = s.clean;
  r["error_pressure"] = s.pressure;
  return r;
}

// Both parts are Json so tests can pass a name that is not a text, or a flight time given as text.
Json digraph(const Json& name, const Json& flight) {
  return {{"digraph", name}, {"flight_time", flight}};
}

// All records share kNoon and the user Ana, so every one counts for today.
Json story_of(const std::vector<Session>& sessions) {
  std::vector<Json> records;
  for (const Session& s : sessions) records.push_back(record(s));
  return build_today_learning_story_data(today_facts_from_sessions(records));
}

// With no facts, the effort and next-step titles differ from those of a day with lessons.
TEST(TodayStory, WithoutSessionsGivesTheWaitingTexts) {
  const Json story = build_today_learning_story_data(TodayFacts{});
  const Json expected = {
      {"headline", "KeyStave is ready to learn from today's practice."},
      {"subheadline", "Complete a few lessons, then come back here for a plain-language summary."},
      {"went_well_title", "What went well"},
      {"went_well_body", "No completed lessons were found for today yet."},
      {"effort_title", "What took effort"},
      {"effort_body",
       "KeyStave needs a few completed lessons before it can summarize typing friction."},
      {"watch_title", "What KeyStave is watching"},
      {"watch_body", "Timing and correction patterns will appear here after practice."},
      {"next_title", "Next step"},
      {"next_body", "Begin a lesson and type naturally."},
      {"small_details", "No saved lessons yet today."}};
  EXPECT_EQ(story, expected);
}

TEST(TodayStory, HeadlineAndNextStepFollowTheDay) {
  const Session clean;
  // Pressure is matched whatever its case, so "High" and "HIGH" both count as high, while an empty
  // pressure is not high.
  Session rough{.pressure = "High", .clean = false, .errors = 3};
  Session rough_caps{.pressure = "HIGH", .clean = false, .errors = 1};
  Session medium{.pressure = "medium", .clean = false, .errors = 1};
  Session odd{.pressure = "", .clean = false};
  struct Case {
    std::vector<Session> sessions;
    std::string headline, next_body;
  };
  // The cases are: all clean; two high of five; two medium and two empty of five; and two clean
  // plus one unclean lesson with empty pressure, which reads as manageable.
  const std::vector<Case> cases = {
      {{clean, clean, clean},
       "You completed every lesson cleanly today.",
       "Complete a few more lessons so KeyStave can build a stronger picture of today's typing "
       "rhythm."},
      {{clean, clean, clean, rough, rough_caps},
       "You worked through some tougher lines today.",
       "A gentle or balanced practice set makes sense next. KeyStave uses rough lines as useful "
       "data without turning them into repeated pressure."},
      {{clean, medium, medium, odd, odd},
       "You completed practice with useful correction data.",
       "Keep practicing normally. KeyStave is still building a clearer picture from timing, "
       "correction, and completion signals."},
      {{clean, clean, odd},
       "Today looked manageable overall.",
       "Complete a few more lessons so KeyStave can build a stronger picture of today's typing "
       "rhythm."},
  };
  for (const Case& c : cases) {
    const Json story = story_of(c.sessions);
    EXPECT_EQ(story["headline"], c.headline) << c.sessions.size();
    EXPECT_EQ(story["next_body"], c.next_body) << c.headline;
    EXPECT_EQ(story["effort_title"], "What took extra effort");
    EXPECT_EQ(story["next_title"], "Suggested next step");
  }
}

// The three lessons are the default (clean, low), rough (unclean, high, 2 errors, 60 s, 300 keys)
// and slow (clean, high, 1 error, 45 s, no keys). That gives 2 of 3 clean and 0 + 2 + 1 = 3 error
// events, with 2 higher-friction lessons. The 135 s make 2.25 minutes, shown as 2.2. Speeds use
// five keys per word: 50 / 5 / 0.5 = 20.0 and 300 / 5 / 1 = 60.0.
TEST(TodayStory, BodiesCountSessionsErrorsAndSpeeds) {
  Session rough{.pressure = "high", .clean = false, .errors = 2, .seconds = 60, .keystrokes = 300};
  Session slow{.pressure = "high", .errors = 1, .seconds = 45, .keystrokes = 0};
  const Json story = story_of({Session{}, rough, slow});
  EXPECT_EQ(story["subheadline"],
            "You completed the lessons, and those higher-effort moments gave KeyStave useful "
            "information about what can become smoother with practice.");
  EXPECT_EQ(story["went_well_body"],
            "You finished 2 out of 3 lesson(s) as clean matches. KeyStave still learns valuable "
            "information from imperfect matches and treats those sentences as practice signals, "
            "not failures.");
  EXPECT_EQ(story["effort_body"],
            "KeyStave saw 3 correction/error event(s), with 2 higher-friction lesson(s). Those "
            "tougher lines help KeyStave learn where practice can feel smoother over time.");
  // 30 + 60 + 45 s; speeds 20.0 and 60.0 (the session without keystrokes has none).
  EXPECT_EQ(story["small_details"],
            "3 lesson(s) \u00b7 2.2 minute(s) \u00b7 2/3 clean completion(s) \u00b7 WPM range "
            "today: 20.0 - 60.0");
  // A lone lesson without keystrokes has no speed, so the range is not available.
  EXPECT_EQ(story_of({Session{.keystrokes = 0}})["small_details"],
            "1 lesson(s) \u00b7 0.5 minute(s) \u00b7 1/1 clean completion(s) \u00b7 WPM range "
            "today: not available");
  EXPECT_EQ(story_of({Session{}})["subheadline"],
            "KeyStave saw 1 exact match lesson(s) over 0.5 minute(s) of practice.");
}

// From the first session, "th " is trimmed to "th". " t", the non-text name 7, the negative time,
// the time given as text, the bare string and "abcd" give no pattern. "TH" from the second session
// joins "th", and a digraphs value that is not a list is ignored. The result runs from the highest
// average down: he 0.35, th 0.3, ab 0.25, ing 0.25.
TEST(TodayWatchPatterns, TrimMergeOrderAndSkip) {
  Session first{.digraphs = {digraph(" t", 0.9), digraph("th ", 0.2), digraph("he", 0.35),
                             digraph("ab", 0.25), digraph(7, 0.9), digraph("xy", -0.1),
                             digraph("zq", "0.5"), "not an entry", digraph("abcd", 0.9)}};
  Session second{.digraphs = {digraph("TH", 0.4), digraph("ing", 0.25)}};
  Session not_a_list{.digraphs = "th"};
  const auto patterns =
      get_today_watch_patterns({record(first), record(second), record(not_a_list)});
  ASSERT_EQ(patterns.size(), 4u);
  const std::vector<std::pair<std::string, long long>> expected = {
      {"he", 1}, {"th", 2}, {"ab", 1}, {"ing", 1}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(patterns[i].pattern, expected[i].first) << i;
    EXPECT_EQ(patterns[i].count, expected[i].second) << i;
  }
  // (0.2 + 0.4) / 2 for "th" and "TH".
  EXPECT_DOUBLE_EQ(patterns[1].average_time, 0.3);
  // The second argument caps how many patterns come back.
  EXPECT_EQ(get_today_watch_patterns({record(first), record(second)}, 2).size(), 2u);

  const Json story = story_of({first, second});
  // The story names only the first three patterns.
  EXPECT_EQ(story["watch_body"],
            "KeyStave is currently watching transitions like 'he', 'th', 'ab'. These may help "
            "guide future lesson choices.");
  EXPECT_EQ(story_of({Session{}})["watch_body"],
            "KeyStave is still collecting enough transition timing to choose stronger watch "
            "areas.");
}

// Keeps one SessionRecords for the file through the test, so its kept facts can be compared with a
// full read after each append.
class TodaySessionsFile : public ::testing::Test {
 protected:
  // A Json string is written as it stands, which lets tests put lines that are not valid JSON into
  // the file; anything else is dumped.
  void append(const Json& line) {
    append_line(file, line.is_string() ? line.get<std::string>() : dumps(line));
  }
  // Rereads the whole file and filters with is_session_of_user_on, the reference that kept facts
  // must equal.
  TodayFacts full_read(const std::string& user) {
    std::vector<Json> todays;
    for (Json& r : load_json_lines(file))
      if (is_session_of_user_on(r, user, kToday)) todays.push_back(std::move(r));
    return today_facts_from_sessions(todays);
  }
  // Any other path, such as a missing file, gets a fresh SessionRecords.
  std::shared_ptr<const TodayFacts> read_today_facts(const std::filesystem::path& path,
                                                     const std::string& user,
                                                     const std::string& today) {
    if (path != file) return SessionRecords(path).today_facts(user, today);
    return store.today_facts(user, today);
  }
  testing::TempDir dir;
  std::filesystem::path file = sessions_file_path(dir.path());
  SessionRecords store{file};
};

// Ana's four lessons of the 14th are those at 00:00:00 and 23:59:59, the one with odd field types
// and the one with an Infinity duration. Yesterday's and the 15th's records do not count. Neither
// do other users' records, or timestamps that are a text, a flag, missing, 1e300 or NaN. Lines
// that are not objects, or are torn, do not count either.
TEST_F(TodaySessionsFile, OnlyTheProfilesRecordsOfTheLocalDateCount) {
  const Session s;
  append(record(s, local_seconds(2026, 3, 13, 23, 59, 59)));  // yesterday, just before midnight
  append(record(s, local_seconds(2026, 3, 14, 0, 0, 0)));
  append(record(s, local_seconds(2026, 3, 14, 23, 59, 59)));
  append(record(s, local_seconds(2026, 3, 15, 0, 0, 0)));
  append(record(s, kNoon, "Bob"));
  append(record(s, kNoon, nullptr));  // Guest's
  Json text_time = record(s);
  text_time["timestamp"] = "2026-03-14";
  append(text_time);
  Json flag_time = record(s);
  flag_time["timestamp"] = true;
  append(flag_time);
  Json no_time = record(s);
  no_time.erase("timestamp");
  append(no_time);
  Json far_time = record(s);
  far_time["timestamp"] = 1e300;
  append(far_time);
  Json odd_types = record(s);
  odd_types["session_duration"] = "60";
  odd_types["error_events"] = 4;
  odd_types["completed_clean"] = "true";
  odd_types["error_pressure"] = 3;
  odd_types["keystrokes"] = "many";
  odd_types["digraphs"] = Json::object();
  append(odd_types);
  append(Json("{\"timestamp\": NaN, \"user\": \"Ana\"}"));
  std::string endless = dumps(record(s));  // counts, but its duration does not
  const std::string finite = "\"session_duration\": 30.0";
  endless.replace(endless.find(finite), finite.size(), "\"session_duration\": Infinity");
  append(Json(endless));
  append(Json("[1, 2]"));
  append(Json("{\"user\": \"Ana\", \"timestamp\": "));
  append(Json("\"just text\""));

  const auto kept = read_today_facts(file, "Ana", kToday);
  const TodayFacts full = full_read("Ana");
  EXPECT_EQ(kept->session_count, 4);
  EXPECT_EQ(full.session_count, 4);
  // The odd-types record is not clean, because its completed_clean is a text, and its pressure 3
  // is not low. Only the two 30 s lessons add duration, since "60" is a text and Infinity is
  // skipped: 30 + 30 = 60.
  EXPECT_EQ(kept->clean_count, 3);
  EXPECT_DOUBLE_EQ(kept->duration_seconds, 60.0);
  EXPECT_EQ(kept->low_friction, 3);
  EXPECT_EQ(build_today_learning_story_data(*kept), build_today_learning_story_data(full));
  // The record without a user is Guest's, and the 15th holds only the lesson at its midnight.
  EXPECT_EQ(read_today_facts(file, "Guest", kToday)->session_count, 1);
  EXPECT_EQ(read_today_facts(file, "Ana", "2026-03-15")->session_count, 1);
  EXPECT_EQ(read_today_facts(dir / "missing.json", "Ana", kToday)->session_count, 0);
}

// The same store answers before and after the second append, so its kept facts must take in the
// new record.
TEST_F(TodaySessionsFile, KeptFactsFollowAppendedRecords) {
  Session s{.digraphs = Json::array({digraph("th", 0.2)})};
  append(record(s));
  EXPECT_EQ(read_today_facts(file, "Ana", kToday)->session_count, 1);
  s.digraphs = {digraph("th", 0.4), digraph("qu", 0.1)};
  s.pressure = "medium";
  append(record(s));
  const auto kept = read_today_facts(file, "Ana", kToday);
  EXPECT_EQ(kept->session_count, 2);
  const TodayFacts full = full_read("Ana");
  EXPECT_EQ(build_today_learning_summary_text("Ana", kToday, *kept, Json::object()),
            build_today_learning_summary_text("Ana", kToday, full, Json::object()));
  ASSERT_EQ(get_today_watch_patterns(*kept).size(), 2u);
  // th averages (0.2 + 0.4) / 2, which in floating point is 0.30000000000000004; qu at 0.1 comes
  // second.
  EXPECT_DOUBLE_EQ(get_today_watch_patterns(*kept)[0].average_time, 0.30000000000000004);
}

// The user name with quotes and a non-ASCII letter is printed as given. The th pattern averages
// (0.25 + 0.125) / 2 = 0.1875 over 2 samples. The profile part shows 30 s as 0.5 minutes and a
// speed of 20.0.
TEST(TodayReport, HeadingsFiguresAndPatterns) {
  Session s{.errors = 1, .digraphs = {digraph("th", 0.25), digraph("th", 0.125)}};
  std::vector<Json> records = {record(s)};
  // The profile's figures as the details screen reads them: through the session store.
  testing::TempDir dir;
  append_line(sessions_file_path(dir.path()), dumps(records[0]));
  SessionStore sessions(sessions_file_path(dir.path()));
  const Json performance = get_performance_summary(sessions, "Ana");
  const std::string text = build_today_learning_summary_text(
      "Ana / \"Q\" \u05e9", kToday, today_facts_from_sessions(records), performance);
  for (const std::string& part :
       {std::string("DAILY SUMMARY DETAILS\n---------------------\nUser: Ana / \"Q\" \u05e9\n"
                    "Date: 2026-03-14\n\nPLAIN-LANGUAGE SUMMARY\n----------------------\n"
                    "You completed every lesson cleanly today.\n"),
        std::string(
            "\n\nTODAY'S SESSION DATA\n--------------------\nSessions today: 1\n1 lesson(s)"),
        std::string("\nCURRENT PROFILE PERFORMANCE\n---------------------------\n"
                    "Total testing minutes: 0.5\nPractice sessions: 1\nFirst WPM: 20.0\n"),
        std::string(
            "\nERROR / FRICTION SUMMARY\n------------------------\nTotal error events: 1\n"),
        std::string("\nWATCHED PATTERNS\n----------------\n- th: average transition 0.1875 "
                    "seconds across 2 sample(s)\n\nNOTE\n----\nThis details screen is meant for "
                    "beta review. The main summary screen should remain the user-facing "
                    "explanation.")}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
  EXPECT_NE(text.back(), '\n');
  // Empty facts give the no-patterns line in place of the list.
  EXPECT_NE(build_today_learning_summary_text("Ana", kToday, TodayFacts{}, performance)
                .find("WATCHED PATTERNS\n----------------\nNo watched transition patterns "
                      "available yet.\n"),
            std::string::npos);
}

}  // namespace
}  // namespace ks
