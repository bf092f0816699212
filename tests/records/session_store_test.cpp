// The store's kept readings must equal a plain full read of the file after every
// kind of change, and a background read must leave them exact whenever it stops.
#include <gtest/gtest.h>

#include <fstream>
#include <latch>
#include <map>
#include <thread>

#include "core/session_record.hpp"
#include "engine/pattern_history.hpp"
#include "records/session_records.hpp"
#include "records/session_scan_table.hpp"
#include "support/files.hpp"
#include "support/json_fields.hpp"
#include "testing/log_builders.hpp"
#include "testing/session_file_steps.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

using testlogs::summary_of;

// Builds one history record. A null `user` leaves the key out, and the tests expect such a record
// to count for "Guest": timestamp 2 below has no user yet appears in Guest's history.
Json history_record(double timestamp, const Json& user, const Json& summary) {
  Json r = {{"timestamp", timestamp}};
  if (!user.is_null()) r["user"] = user;
  r["pattern_summary"] = summary;
  return r;
}

// Reduces the items to their timestamps so a test can compare order and membership in one
// expectation.
std::vector<double> timestamps(const PatternHistoryItems& items) {
  std::vector<double> out;
  for (const auto& item : items) out.push_back(item.timestamp.get<double>());
  return out;
}

// Each test gets a fresh temporary folder, and `store` is built on the sessions file inside it.
// `dir` is declared before `store`, so it is constructed first. `file()` reads `dir.path()` while
// `store` is being initialised, so swapping the two members would hand the store a path from an
// unbuilt folder.
class SessionStoreTest : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return sessions_file_path(dir.path()); }

  testing::TempDir dir;
  SessionRecords store{file()};
};

// Records 4 to 8 must be skipped: an old model version, an empty patterns object, patterns that
// are an array, a summary that is a string, and no summary at all. Record 3 belongs to Ann, so
// Guest sees only 9, 2 and 1, newest first.
TEST_F(SessionStoreTest, HistoryIsNewestFirstSkippingWhatIsNotAUsableSummaryOfTheProfile) {
  const Json good = summary_of({{"th", 0.2, 2}});
  Json old_format = good;
  old_format["model_version"] = "pattern_summary_v0";
  Json no_patterns = good;
  no_patterns["patterns"] = Json::object();
  Json patterns_not_object = good;
  patterns_not_object["patterns"] = Json::array({1});
  for (const Json& r :
       {history_record(1, "Guest", good), history_record(2, nullptr, good),
        history_record(3, "Ann", good), history_record(4, "Guest", old_format),
        history_record(5, "Guest", no_patterns), history_record(6, "Guest", patterns_not_object),
        history_record(7, "Guest", "summary"), Json{{"timestamp", 8}, {"user", "Guest"}}})
    store.append(r);
  // Written behind the store's back: one non-JSON line, one JSON array that is not an object, and
  // one empty line, all of which the reading must pass over. The later append then checks that the
  // store still picks up record 9 after a raw change.
  std::ofstream(file(), std::ios::app) << "garbage\n[1, 2]\n\n";
  store.append(history_record(9, "Guest", good));

  const auto items = store.pattern_history("Guest");
  EXPECT_EQ(timestamps(*items), (std::vector<double>{9, 2, 1}));
  EXPECT_EQ(items->at(0).session_quality, "good");
  EXPECT_EQ(*items->at(0).pattern_summary, good);
  EXPECT_EQ(timestamps(*store.pattern_history("Ann")), (std::vector<double>{3}));
}

// Sixty records per profile are interleaved, so Guest's newest fifty run from 60 down to 60 - 50 +
// 1 = 11. Ann's later timestamps must not leak into Guest's list.
TEST_F(SessionStoreTest, HistoryStopsAfterTheLimitOfAcceptedRecords) {
  const Json good = summary_of({{"th", 0.2, 2}});
  for (int i = 1; i <= 60; ++i) {
    store.append(history_record(i, "Guest", good));
    store.append(history_record(1000 + i, "Ann", good));
  }
  const auto items = store.pattern_history("Guest");
  ASSERT_EQ(items->size(), 50u);
  EXPECT_EQ(items->front().timestamp, 60.0);
  EXPECT_EQ(items->back().timestamp, 11.0);
  // An explicit limit overrides the default of fifty.
  EXPECT_EQ(store.pattern_history("Guest", 3)->size(), 3u);
  const Json history = build_pattern_history_summary(summary_of({}), *items);
  EXPECT_EQ(history["historical_session_count"], 50);
  // Pins the value the history summary derives from fifty accepted items, so a change in how items
  // are counted or limited shows up here.
  EXPECT_EQ(history["patterns"]["th"]["recent_effective_sample_count"], 16);
}

// A missing file reads as empty with a count of zero, but a folder at the same path must raise
// FileError rather than read as empty.
TEST_F(SessionStoreTest, MissingFileIsEmptyAndAFolderIsAnError) {
  EXPECT_TRUE(store.pattern_history("Guest")->empty());
  EXPECT_TRUE(store.recent_sessions("Guest").newest.empty());
  EXPECT_EQ(read_session_count(store, "Guest"), 0u);
  std::filesystem::create_directory(file());
  EXPECT_THROW(store.pattern_history("Guest"), FileError);
  EXPECT_THROW(store.recent_sessions("Guest"), FileError);
}

// One JSON line carrying the session signals the recent-sessions reading uses. A null `user` omits
// the key.
std::string recent_line(const char* user, int movement, bool space, bool punctuation) {
  Json r = {{"timestamp", 1.0}};
  if (user != nullptr) r["user"] = user;
  r["session_signals"] = {{"lesson_mode", "flow_focus"},
                          {"weak_digraphs", Json::array()},
                          {"movement_count", movement},
                          {"space_slowdown", space},
                          {"punctuation_slowdown", punctuation}};
  return dumps(r) + "\n";
}

// Read newest first, Ann's five are movement 5, 0, 1, the line without signals, and 2. The line
// without signals still counts, making total_sessions 5. Space slowdowns come from the first and
// third, giving 2, and the punctuation slowdown only from the second, giving 1. Bob's lines are
// skipped.
TEST_F(SessionStoreTest, RecentSessionsAreTheNewestFiveOfTheProfileOnly) {
  std::string text = recent_line("Ann", 3, true, true);  // the sixth newest: not counted
  text += recent_line("Ann", 2, false, false);
  text += recent_line("Bob", 3, true, true);
  text += R"({"user": "Ann", "timestamp": 2.0})"
          "\n";  // no signals
  text += recent_line("Ann", 1, true, false);
  text += "{not json\n";
  text += recent_line("Bob", 3, true, true);
  text += recent_line("Ann", 0, false, true);
  text += "\n  \n";
  text += recent_line("Ann", 5, true, false);
  dir.write(SESSIONS_FILE_NAME, text);
  const RecentSessions recent = store.recent_sessions("Ann");
  // The one "{not json" line lies between Ann's newest and fifth lines, so it is passed once. The
  // blank and whitespace-only lines are not counted as unparsable.
  EXPECT_EQ(recent.unparsable_passed, 1);
  EXPECT_EQ(dumps(analyze_recent_sessions(recent.newest)),
            R"({"total_sessions": 5, "movement_sessions": 2, "space_slow_sessions": 2, )"
            R"("punctuation_slow_sessions": 1})");
  // Guest has no lines, so the walk reaches the start of the file and still passes the single
  // unparsable line.
  EXPECT_TRUE(store.recent_sessions("Guest").newest.empty());
  EXPECT_EQ(store.recent_sessions("Guest").unparsable_passed, 1);
}

// The plain readings: every line from the last, fully parsed.
std::string full_history(const std::filesystem::path& file, const std::string& user, int limit) {
  Json items = Json::array();
  // Walks the whole file from the end with no cache. This is the reference the kept readings are
  // compared against.
  read_json_lines(
      file, LineOrder::newest_first, {[&](Json& record, std::size_t) {
        if (auto item = take_pattern_history_item(record, user))
          items.push_back({item->timestamp, item->session_quality, *item->pattern_summary});
        // The visitor's return value says whether to go on, so the walk stops as soon as `limit`
        // accepted items are held.
        return items.size() < static_cast<std::size_t>(limit);
      }});
  return dumps(items);
}

// Reference for recent sessions. Any record of another profile is passed over without counting
// toward the limit.
std::string full_recent(const std::filesystem::path& file, const std::string& profile, int limit) {
  std::vector<RecentSessionSignals> newest;
  long long unparsable = 0;
  JsonLinesVisitor visitor;
  visitor.on_record = [&](Json& record, std::size_t) {
    if (record_user(record) != profile) return true;
    newest.push_back(recent_session_signals(record));
    return newest.size() < static_cast<std::size_t>(limit);
  };
  // Counts only the unparsable lines reached before the walk stops. Because this count is part of
  // the compared text, the kept reading must stop at the same place.
  visitor.on_unparsable = [&](std::size_t) { ++unparsable; };
  read_json_lines(file, LineOrder::newest_first, visitor);
  return dumps(analyze_recent_sessions(newest)) + " skipped " + std::to_string(unparsable);
}

std::string kept_history(SessionRecords& store, const std::string& user, int limit) {
  Json items = Json::array();
  const auto history = store.pattern_history(user, limit);  // held while walked
  for (const auto& item : *history)
    items.push_back({item.timestamp, item.session_quality, *item.pattern_summary});
  return dumps(items);
}

// Same text form as `full_recent`, but taken from the store's kept reading, unparsable count
// included.
std::string kept_recent(SessionRecords& store, const std::string& profile, int limit) {
  const RecentSessions recent = store.recent_sessions(profile, limit);
  return dumps(analyze_recent_sessions(recent.newest)) + " skipped " +
         std::to_string(recent.unparsable_passed);
}

// The single fixture store lives through every step of `run_session_file_steps`, so its kept
// readings must follow each change rather than start over. "Ana" is also checked with smaller
// limits, 3 and 2, where the walk stops early.
TEST_F(SessionStoreTest, KeptReadingsMatchTheFullReadThroughEveryChangeOfTheFile) {
  testing::run_session_file_steps(file(), [&](const std::string& step) {
    for (const std::string& user : testing::step_profiles()) {
      EXPECT_EQ(kept_history(store, user, 50), full_history(file(), user, 50)) << step << user;
      EXPECT_EQ(kept_recent(store, user, 5), full_recent(file(), user, 5)) << step << user;
    }
    EXPECT_EQ(kept_history(store, "Ana", 3), full_history(file(), "Ana", 3)) << step;
    EXPECT_EQ(kept_recent(store, "Ana", 2), full_recent(file(), "Ana", 2)) << step;
  });
}

// Three consecutive days, each 86400 seconds after the previous one, starting at timestamp 1.7e9.
std::vector<std::string> step_days() {
  return {local_date(1.7e9), local_date(1.7e9 + 86400.0), local_date(1.7e9 + 2 * 86400.0)};
}

// The forward readings of one profile and day, by the full parse of each line alone.
std::string parsed_line_readings(const std::filesystem::path& file, const std::string& user,
                                 const std::string& day) {
  // The session table takes every record, progress takes only `user`'s records, and today's facts
  // take only `user`'s sessions on `day`. This is all one forward pass in file order, with no
  // caching.
  SessionTable table;
  ProgressTable progress;
  TodayFacts today;
  read_json_lines(file, LineOrder::file_order, {[&](Json& record, std::size_t) {
                    table.add(session_facts_from_record(record));
                    if (record_user(record) == user) progress.add(record);
                    if (is_session_of_user_on(record, user, day)) today.add(record);
                    return true;
                  }});
  return SessionTable::encode(table) + '|' + ProgressTable::encode(progress) + '|' +
         TodayFacts::encode(today);
}

// The same readings as the store keeps them.
std::string kept_line_readings(SessionRecords& store, const std::string& user,
                               const std::string& day) {
  // The same three readings joined the same way, so a single string comparison covers all of them.
  return SessionTable::encode(*read_session_table(store)) + '|' +
         ProgressTable::encode(*read_progress(store, user)) + '|' +
         TodayFacts::encode(*read_today_facts(store, user, day));
}

// Read together, each line read and scanned once for every reader, the readings equal
// what the full parse of each line gives (whatever the line: damaged, torn, deeply
// nested, non-finite), whether folded afresh or extended by what was appended.
TEST_F(SessionStoreTest, ReadingTogetherEqualsTheFullParseOfEveryLine) {
  testing::run_session_file_steps(file(), [&](const std::string& step) {
    for (const std::string& user : testing::step_profiles()) {
      for (const std::string& day : step_days()) {
        // The readers that read from the end fold forward in the pass when it covers
        // their lines, and must give what they give alone.
        const std::vector<SessionReading> readings = {
            session_count_reading(),          pattern_history_reading(user),
            pattern_history_reading(user, 3), recent_sessions_reading(user),
            recent_sessions_reading(user, 2), today_facts_reading(user, day),
            progress_reading(user),           newest_pattern_history_reading(user),
            session_table_reading()};
        // `fresh` folds everything from scratch in this pass. `store` has kept its state since
        // earlier steps and can only extend it, so both paths are checked against the same
        // expectations.
        SessionRecords fresh(file());
        fresh.read_together(readings);
        store.read_together(readings);  // kept across the steps
        const std::string expected = parsed_line_readings(file(), user, day);
        // `alone` never reads together, so each of its readings is built by that reader on its
        // own. This gives the baseline for the readings that read from the end with small limits.
        SessionRecords alone(file());
        for (SessionRecords* together : {&fresh, &store}) {
          const std::string where = step + " " + user + " " + day;
          EXPECT_EQ(kept_line_readings(*together, user, day), expected) << where;
          EXPECT_EQ(kept_history(*together, user, 50), full_history(file(), user, 50)) << where;
          EXPECT_EQ(kept_history(*together, user, 3), kept_history(alone, user, 3)) << where;
          EXPECT_EQ(kept_history(*together, user, 3), full_history(file(), user, 3)) << where;
          EXPECT_EQ(kept_recent(*together, user, 5), full_recent(file(), user, 5)) << where;
          EXPECT_EQ(kept_recent(*together, user, 2), kept_recent(alone, user, 2)) << where;
          // Compares the session count with the count read on its own, as a check on the result
          // shared by the joint read.
          EXPECT_EQ(read_session_count(*together, user), read_session_count(alone, user)) << where;
          EXPECT_EQ(NewestPatternHistory::encode(*read_newest_pattern_history(*together, user)),
                    NewestPatternHistory::encode(*read_newest_pattern_history(alone, user)))
              << where;
        }
      }
    }
  });
}

// A file of `records` step records, large enough to span several read blocks when
// `records` is large.
void write_step_file(const std::filesystem::path& path, int records) {
  // A fixed seed makes the generated file identical on every run. Binary mode writes each '\n' as
  // is.
  SeededRandom random(21);
  std::ofstream out(path, std::ios::binary);
  for (const std::string& line : testing::step_lines(random, records, 1.7e9)) out << line << '\n';
}

// Every reading the store offers, as text, for comparing one store with another.
std::string every_reading(SessionRecords& store) {
  // Concatenates every profile's history, recent sessions and count, plus the table size, so two
  // stores can be compared in one expectation.
  std::string out;
  for (const std::string& user : testing::step_profiles())
    out += kept_history(store, user, 50) + kept_recent(store, user, 5) +
           std::to_string(read_session_count(store, user)) + "\n";
  return out + std::to_string(read_session_table(store)->rows.size());
}

TEST_F(SessionStoreTest, ReadsStoppedBeforeOrDuringAReadKeepNothingWrong) {
  write_step_file(file(), 100);
  std::stop_source stopped;
  // The stop is requested before the call, so the read stops at its first check and throws
  // ReadsStopped.
  stopped.request_stop();
  EXPECT_THROW(read_ahead_for_completion(store, "Ana", stopped.get_token()), ReadsStopped);
  // The temporary store lives until the end of the full expression, long enough for every reading
  // to be taken from it.
  const std::string expected = every_reading(*std::make_unique<SessionRecords>(file()));
  // The interrupted read must leave nothing partial behind: every reading equals that of a new
  // store.
  EXPECT_EQ(every_reading(store), expected);
  SeededRandom random(4);
  // An append after the stopped read must be reflected just as a new store would see it.
  append_line(file(), testing::step_record(random, "Ana", 1.9e9));
  EXPECT_EQ(every_reading(store), every_reading(*std::make_unique<SessionRecords>(file())));
}

// Run under ThreadSanitizer: the background read shares the store with the typist's
// side, which reads, appends and switches profile meanwhile.
TEST_F(SessionStoreTest, ConcurrencyBackgroundReadBesideReadsAndAppends) {
  write_step_file(file(), 150);
  // The background read runs while the loop below appends and reads on this thread. Each kept
  // reading must still equal the full read of the file at that moment.
  store.start_background_read("Ana");
  SeededRandom random(8);
  for (int i = 0; i < 5; ++i) {
    store.append(Json::parse(testing::step_record(random, "Ana", 1.9e9 + i)));
    EXPECT_EQ(kept_history(store, "Ana", 50), full_history(file(), "Ana", 50));
    EXPECT_EQ(kept_recent(store, "Ana", 5), full_recent(file(), "Ana", 5));
    if (i == 2) store.start_background_read("Guest");  // a change of profile stops the first
  }
  // Waits for the background read to finish so the final comparison sees a settled store. A
  // stopped read must not be reported as a failure.
  store.wait_for_background_read();
  EXPECT_EQ(store.take_background_failure(), std::nullopt);
  EXPECT_EQ(every_reading(store), every_reading(*std::make_unique<SessionRecords>(file())));
}

TEST_F(SessionStoreTest, ConcurrencyAFailedBackgroundReadIsReportedOnce) {
  // A folder at the file's path makes the background read fail on opening the file.
  std::filesystem::create_directory(file());
  store.start_background_read("Ana");
  store.wait_for_background_read();
  const auto failure = store.take_background_failure();
  ASSERT_TRUE(failure);
  // The report carries the system's error text.
  EXPECT_NE(failure->find("Is a directory"), std::string::npos) << *failure;
  // Taking the failure clears it, so it is reported once.
  EXPECT_EQ(store.take_background_failure(), std::nullopt);
}

// A store destroyed while its background read runs stops and joins it.
TEST_F(SessionStoreTest, ConcurrencyDestroyedWhileReading) {
  write_step_file(file(), 150);
  // Each `short_lived` goes out of scope at the end of its iteration, while its background read
  // may still be running. The fixture store, reading the same file, must be unaffected.
  for (int i = 0; i < 3; ++i) {
    SessionRecords short_lived(file());
    short_lived.start_background_read("Ana");
  }
  EXPECT_EQ(every_reading(store), every_reading(*std::make_unique<SessionRecords>(file())));
}

std::vector<std::pair<std::string, std::size_t>> walk(const SessionRecords& store,
                                                      const std::string& user, LineOrder order) {
  std::vector<std::pair<std::string, std::size_t>> seen;
  // Records the target text with the line number the walk reports. In file order that number is
  // 1-based, and newest first it is reported as 0 (see the test below).
  store.for_each_record_of(user, order, [&](Json& record, std::size_t line) {
    seen.emplace_back(record.value("target_text", ""), line);
    return true;
  });
  return seen;
}

// The store knows a reader only by its SessionReader: one it has never heard of is
// kept, extended by what was appended, folded afresh after a replacement, and kept
// apart from another reader of the same state type and fold key.
struct LineCount {
  // The state a test reader folds: just a count of accepted lines.
  int lines = 0;
};

TEST_F(SessionStoreTest, AnyReaderIsKeptExtendedByAppendsAndKeptApartFromOthers) {
  // Both readers share state type LineCount and the same second argument. Only their names differ,
  // and the store must still keep their results apart.
  static constexpr SessionReader<LineCount> every_line{"test: every line", 1};
  static constexpr SessionReader<LineCount> long_lines{"test: long lines", 1};
  // `builds` counts full passes over the file and `added` counts single appended lines folded into
  // a kept state.
  int builds = 0, added = 0;
  // Makes a fold that counts lines at least `min_length` long. The first function counts from the
  // start of the file up to `end`, and the second adds one appended line to an existing count.
  const auto counting = [&](std::size_t min_length) {
    return LineFold<LineCount>{"",
                               [&builds, min_length](const LineFile& file, std::uint64_t end) {
                                 ++builds;
                                 LineCount count;
                                 file.for_each_line(0, end, [&](std::string_view line) {
                                   count.lines += line.size() >= min_length ? 1 : 0;
                                 });
                                 return count;
                               },
                               [&added, min_length](LineCount& count, std::string_view line) {
                                 ++added;
                                 count.lines += line.size() >= min_length ? 1 : 0;
                               }};
  };
  append_line(file(), "a");
  append_line(file(), "bbbb");
  EXPECT_EQ(store.read(every_line, counting(0))->lines, 2);
  // "a" is shorter than 3, so only "bbbb" counts.
  EXPECT_EQ(store.read(long_lines, counting(3))->lines, 1);
  const auto kept = store.read(every_line, counting(0));
  // Same result object returned, since nothing changed.
  EXPECT_EQ(store.read(every_line, counting(0)), kept) << "an unchanged file is not read again";
  append_line(file(), "cccc");
  EXPECT_EQ(store.read(every_line, counting(0))->lines, 3);
  EXPECT_EQ(store.read(long_lines, counting(3))->lines, 2);
  // One full build per reader so far. The append of "cccc" was folded once into each, which makes
  // `added` 2.
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(added, 2) << "only the appended line is folded";
  replace_file_atomically(file(), "x\n");
  // A replaced file cannot be extended, so both readers build again, bringing `builds` to 4. "x"
  // is one character, so long_lines is 0.
  EXPECT_EQ(store.read(every_line, counting(0))->lines, 1);
  EXPECT_EQ(store.read(long_lines, counting(3))->lines, 0);
  EXPECT_EQ(builds, 4);
}

TEST_F(SessionStoreTest, AppendsOneAsciiLineAndReadsBackUnchanged) {
  store.append({{"user", "Zo\u00eb"}, {"target_text", "one"}});
  store.append({{"user", "Zo\u00eb"}, {"target_text", "two"}});
  EXPECT_EQ(dir.read(SESSIONS_FILE_NAME),
            "{\"user\": \"Zo\\u00eb\", \"target_text\": \"one\"}\n"
            "{\"user\": \"Zo\\u00eb\", \"target_text\": \"two\"}\n");
  EXPECT_EQ(walk(store, "Zo\u00eb", LineOrder::file_order),
            (std::vector<std::pair<std::string, std::size_t>>{{"one", 1}, {"two", 2}}));
  // Appending to a file in a folder that does not exist must throw FileError rather than create
  // the folder.
  EXPECT_THROW(SessionRecords(dir / "missing_folder" / "s.json").append({{"user", "Guest"}}),
               FileError);
}

TEST_F(SessionStoreTest, PerProfileWalkFollowsTheReadingRuleAndStopsWhenAsked) {
  dir.write(SESSIONS_FILE_NAME,
            "{\"target_text\": \"a\"}\n"
            "\n"
            "garbage\n"
            "42\n"
            "{\"user\": \"Ann\", \"target_text\": \"b\"}\r\n"
            "  {\"user\": \"Guest\", \"target_text\": \"c\"}  \n"
            "{\"user\": \"Guest\", \"target_text\": \"torn");
  using Seen = std::vector<std::pair<std::string, std::size_t>>;
  EXPECT_EQ(walk(store, "Guest", LineOrder::file_order), (Seen{{"a", 1}, {"c", 6}}));
  EXPECT_EQ(walk(store, "Ann", LineOrder::file_order), (Seen{{"b", 5}}));
  EXPECT_EQ(walk(store, "Guest", LineOrder::newest_first), (Seen{{"c", 0}, {"a", 0}}));
  // A file that does not exist gives an empty walk, not an error.
  EXPECT_TRUE(walk(SessionRecords(dir / "absent.json"), "Guest", LineOrder::file_order).empty());
  std::vector<std::string> seen;
  store.for_each_record_of("Guest", LineOrder::file_order, [&](Json& record, std::size_t) {
    seen.push_back(record.value("target_text", ""));
    // Returning false stops the walk after the first matching record.
    return false;
  });
  EXPECT_EQ(seen, std::vector<std::string>{"a"});
}

}  // namespace
}  // namespace ks
