// The fast session-file reading must give exactly what a full parse of every
// line gives, on odd lines as on realistic ones, and stay exact as the file changes.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "core/session_record.hpp"
#include "records/profiles.hpp"
#include "records/session_scan_line.hpp"
#include "records/session_scan_table.hpp"
#include "records/session_store.hpp"
#include "records/summary_performance.hpp"
#include "records/summary_tally.hpp"
#include "support/files.hpp"
#include "support/json_lines.hpp"
#include "support/random.hpp"
#include "testing/awkward_lines.hpp"
#include "testing/console_capture.hpp"
#include "testing/session_file_steps.hpp"
#include "testing/session_records.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

// Two results match when both are absent, or both are present and every figure is equal.
bool same(const std::optional<SessionFacts>& a, const std::optional<SessionFacts>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  const SessionFigures& x = a->figures;
  const SessionFigures& y = b->figures;
  // is_float, integer and real are compared separately, so an integer 60 and a float 60.0 count as
  // different.
  return a->user == b->user && x.duration.is_float == y.duration.is_float &&
         x.duration.integer == y.duration.integer &&
         (x.duration.real == y.duration.real ||
          (std::isnan(x.duration.real) && std::isnan(y.duration.real))) &&
         x.keystroke_count == y.keystroke_count && x.error_event_count == y.error_event_count &&
         x.completed_clean == y.completed_clean && x.error_pressure == y.error_pressure;
}

// One line of text per result for failure messages, with "skipped" when no facts came back.
std::string describe(const std::optional<SessionFacts>& f) {
  if (!f) return "skipped";
  return f->user.value_or("(no profile)") + " d=" +
         (f->figures.duration.is_float ? std::to_string(f->figures.duration.real)
                                       : std::to_string(f->figures.duration.integer)) +
         " k=" + std::to_string(f->figures.keystroke_count) +
         " e=" + std::to_string(f->figures.error_event_count) +
         " c=" + std::to_string(f->figures.completed_clean) +
         " p=" + std::to_string(static_cast<int>(f->figures.error_pressure));
}

TEST(SessionScanLine, MatchesTheFullParserOnOddLines) {
  // Each awkward line goes through both the fast scan and the full parser, and both results are
  // shown on a mismatch.
  for (const std::string& line : testing::awkward_lines()) {
    EXPECT_TRUE(same(scan_session_line(line), parse_session_line(line)))
        << line << "\nscan: " << describe(scan_session_line(line))
        << "\nparse: " << describe(parse_session_line(line));
  }
}

TEST(SessionScanLine, ReadsTheFieldsOfARealisticRecord) {
  // A fixed seed makes the generated record the same on every run.
  SeededRandom random(7);
  auto parts = testing::realistic_session_record(random, "Zo\xc3\xab", 1'700'000'000.25);
  const std::string line = parts.line();
  // The parsed JSON supplies the expected counts and duration independently of the scanner.
  const auto record = loads_object(line);
  ASSERT_TRUE(record);
  const auto facts = scan_session_line(line);
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->user, "Zo\xc3\xab");
  EXPECT_EQ(facts->figures.keystroke_count, (*record)["keystrokes"].size());
  // Checks the generated record has keystrokes, so the equality on 222 is not a trivial zero
  // against zero.
  EXPECT_GE(facts->figures.keystroke_count, 38u);
  EXPECT_EQ(facts->figures.error_event_count, (*record)["error_events"].size());
  EXPECT_TRUE(facts->figures.duration.is_float);
  // Exact double equality: the scan must produce the very value the JSON parser gives.
  EXPECT_EQ(facts->figures.duration.real, (*record)["session_duration"].get<double>());
  EXPECT_TRUE(same(facts, parse_session_line(line)));
}

// Random edits of valid lines reach the corners of the grammar; every edited
// line must read the same through both paths.
TEST(SessionScanLine, MatchesTheFullParserOnEditedLines) {
  SeededRandom random(2024);
  std::vector<std::string> seeds = {
      R"({"user": "Ana", "session_duration": 61.5, "keystrokes": [{"key": "a", "t": 0.1}, {"key": "\"", "t": null}], "error_events": [], "completed_clean": true, "error_pressure": "high"})",
      R"({"timestamp": 1.5e9, "user": "J\u00fcrgen", "session_duration": 12, "keystrokes": [1, -2.5E-3, true, false, null, "x\\y"], "error_pressure": "low"})",
  };
  auto small = testing::realistic_session_record(random, "Ana", 1.7e9);
  // The listed keys are overwritten with a small nested array holding a string and an object, so
  // edits reach nested values under each key while the line stays short.
  for (const char* key : {"pattern_summary", "pattern_history", "pattern_candidates", "digraphs",
                          "session_quality", "lesson_decision_receipt", "keystrokes"}) {
    small.set(key, Json::array({1, "two", Json::object({{"three", 3.5}})}));
  }
  seeds.push_back(small.line());
  // ASSERT stops at the first mismatch, so a broken scanner reports one line rather than
  // thousands.
  for (int round = 0; round < 20000; ++round) {
    const std::string line = testing::edited_line(random, seeds[random.index(seeds.size())]);
    const auto fast = scan_session_line(line);
    const auto full = parse_session_line(line);
    ASSERT_TRUE(same(fast, full)) << line << "\nscan: " << describe(fast)
                                  << "\nparse: " << describe(full);
  }
}

// The reference: every line parsed in full by the common reading rule, tallied in file order.
Json summary_by_full_parse(const std::filesystem::path& file, const std::string& profile) {
  PerformanceTally tally;
  for (const Json& record : load_json_lines(file)) {
    const SessionFacts facts = session_facts_from_record(record);
    // A record without a user has an empty optional, which never equals a profile name.
    if (facts.user == profile) tally.add(facts.figures);
  }
  return tally.summary(profile);
}

class SessionFileTest : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return sessions_file_path(dir.path()); }
  // A new store, keeping nothing from earlier reads.
  void renew_store() { store = std::make_unique<SessionStore>(file()); }

  // With final_break false the last line gets no newline, which leaves a torn tail.
  void write(const std::vector<std::string>& lines, bool final_break = true) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      text += lines[i];
      // Lines are always separated; only the newline after the last one is optional.
      if (i + 1 < lines.size() || final_break) text += "\n";
    }
    dir.write("typing_sessions.json", text);
  }

  // Summaries and counts equal those of a plain full parse of every line.
  void expect_matches_full_parse(const std::vector<std::string>& profiles) {
    // Each profile is checked through the store, through the folder-level function and through the
    // count, all against one full parse.
    for (const auto& p : profiles) {
      const Json expected = summary_by_full_parse(file(), p);
      EXPECT_EQ(dumps(get_performance_summary(*store, p)), dumps(expected)) << p;
      EXPECT_EQ(dumps(get_performance_summary_for_profile(dir.path(), p, testing::quiet_console())),
                dumps(expected))
          << p;
      EXPECT_EQ(count_sessions_for_profile(*store, p, testing::quiet_console()),
                expected["session_count"].get<long long>());
    }
  }

  testing::TempDir dir;
  // The store is made before any file exists, so each test relies on it noticing the file as it is
  // written later.
  std::unique_ptr<SessionStore> store = std::make_unique<SessionStore>(file());
};

// "7" and "null" look like JSON values, and "Nobody" gets no generated records, so a scanner that
// misreads values as users would differ from the full parse.
const std::vector<std::string> kProfiles = {"Guest", "Ana",  "J\xc3\xbcrgen", "Zo\xc3\xab",
                                            "7",     "null", "Nobody"};

std::vector<std::string> mixed_file_lines() {
  SeededRandom random(11);
  std::vector<std::string> lines;
  const auto odd = testing::awkward_lines();
  for (int i = 0; i < 40; ++i) {
    // Only the first four profiles get generated records.
    const std::string user = kProfiles[random.index(4)];
    // 40 realistic records, 30 seconds apart, alternate with 40 awkward lines, 80 lines in all.
    lines.push_back(testing::realistic_session_record(random, user, 1.7e9 + i * 30).line());
    lines.push_back(odd[random.index(odd.size())]);
  }
  return lines;
}

TEST_F(SessionFileTest, MatchesAFullParseOfAMixedFileWithATornLastLine) {
  auto lines = mixed_file_lines();
  SeededRandom random(3);
  const std::string last = testing::realistic_session_record(random, "Ana", 1.8e9).line();
  // Half of a record, with no newline after it, stands for a write that was cut off.
  lines.push_back(last.substr(0, last.size() / 2));
  write(lines, false);
  expect_matches_full_parse(kProfiles);
  // A new store reads from scratch, so the second check compares a fresh read with the cached one.
  renew_store();
  expect_matches_full_parse(kProfiles);  // from scratch as well as kept
}

TEST_F(SessionFileTest, MissingFileIsAnEmptyTable) {
  // A missing file reads as an empty table and a zero count, without throwing.
  EXPECT_TRUE(read_session_table(*store)->rows.empty());
  EXPECT_EQ(read_session_count(*store, "Guest"), 0u);
}

TEST_F(SessionFileTest, UnchangedFileIsNotReadAgain) {
  write(mixed_file_lines());
  const auto first = read_session_table(*store);
  // The same pointer shows the cached table came back and the file was not read again.
  EXPECT_EQ(read_session_table(*store).get(), first.get());
}

TEST_F(SessionFileTest, AppendedRecordsAreReadIncrementallyAndExactly) {
  write(mixed_file_lines());
  const auto before = read_session_table(*store);
  SeededRandom random(5);
  append_line(file(), testing::realistic_session_record(random, "Ana", 1.9e9).line());
  append_line(file(), "not json");
  append_line(file(), R"({"session_duration": 60, "keystrokes": [1, 2, 3, 4, 5]})");
  const auto after = read_session_table(*store);
  // Three lines were appended but the table grows by two, so the line that is not JSON adds no
  // row.
  EXPECT_EQ(after->rows.size(), before->rows.size() + 2);
  // A fresh store sees the two new rows while the table fetched before the appends keeps its old
  // size.
  EXPECT_EQ(before->rows.size(),
            read_session_table(*std::make_unique<SessionStore>(file()))->rows.size() - 2)
      << "a table already handed out stays as it was";
  expect_matches_full_parse(kProfiles);
}

TEST_F(SessionFileTest, TornLineThenCompletedOrRepairedByAnAppend) {
  const std::string ana =
      R"({"user": "Ana", "session_duration": 60, "keystrokes": [1, 2, 3, 4, 5]})";
  // A whole line and the first 30 bytes of another, with no final newline.
  write({ana, ana.substr(0, 30)}, false);
  // The unfinished line is not counted while it is unfinished.
  EXPECT_EQ(read_session_count(*store, "Ana"), 1u);
  {
    std::ofstream(file(), std::ios::app) << ana.substr(30) << "\n";  // the write finishes
  }
  // Once the rest of the line and its newline arrive, the line counts.
  EXPECT_EQ(read_session_count(*store, "Ana"), 2u);
  write({ana, ana.substr(0, 30)}, false);
  // Reading here makes the store hold the torn state before the append.
  read_session_table(*store);
  append_line(file(), ana);  // repairs the torn line with a break first
  // The fragment is now a line of its own that is not a record, so only the first and the appended
  // records count.
  EXPECT_EQ(read_session_count(*store, "Ana"), 2u);
  expect_matches_full_parse({"Ana", "Guest"});
}

TEST_F(SessionFileTest, RewrittenReplacedOrTruncatedFilesAreReadAgain) {
  const std::string ana =
      R"({"user": "Ana", "session_duration": 60, "keystrokes": [1, 2, 3, 4, 5]})";
  const std::string bob =
      R"({"user": "Bob", "session_duration": 60, "keystrokes": [1, 2, 3, 4, 5]})";
  write({ana, ana});
  EXPECT_EQ(read_session_count(*store, "Ana"), 2u);
  // Ana and Bob lines are the same length, so the size is unchanged; the store must see that the
  // file itself was replaced.
  replace_file_atomically(file(), ana + "\n" + bob + "\n");  // same size, new file
  EXPECT_EQ(read_session_count(*store, "Ana"), 1u);
  // The file is longer but its earlier bytes changed, so folding only the tail would give a wrong
  // count.
  write({bob, bob, ana});  // grew, but not by an append
  EXPECT_EQ(read_session_count(*store, "Ana"), 1u);
  EXPECT_EQ(read_session_count(*store, "Bob"), 2u);
  write({bob});
  EXPECT_EQ(read_session_count(*store, "Bob"), 1u);
  std::filesystem::remove(file());
  // A removed file counts zero again rather than keeping the old result.
  EXPECT_EQ(read_session_count(*store, "Bob"), 0u);
}

TEST_F(SessionFileTest, CountsMatchTheFullReadThroughEveryChangeOfTheFile) {
  testing::run_session_file_steps(file(), [&](const std::string& step) {
    for (const std::string& profile : testing::step_profiles()) {
      long long expected = 0;
      // The expected count comes from a full read in file order using the same user rule.
      read_json_lines(file(), LineOrder::file_order, {[&](Json& record, std::size_t) {
                        expected += record_user(record) == profile ? 1 : 0;
                        return true;
                      }});
      EXPECT_EQ(count_sessions_for_profile(*store, profile, testing::quiet_console()), expected)
          << step << ": " << profile;
    }
    expect_matches_full_parse({"Ana", "Guest"});
  });
}

TEST_F(SessionFileTest, AFolderInPlaceOfTheFileIsAnError) {
  std::filesystem::create_directory(file());
  // A directory at the file's path makes both direct reads throw FileError.
  EXPECT_THROW(read_session_table(*store), FileError);
  EXPECT_THROW(read_session_count(*store, "Guest"), FileError);
  // The console-taking count returns 0 instead of letting the error through.
  EXPECT_EQ(count_sessions_for_profile(*store, "Guest", testing::quiet_console()), 0);
}

}  // namespace
}  // namespace ks
