// Replay must reproduce, record by record, what completion stored: both run the one
// sentence analysis, with the history read through the session store.
#include "records/session_file_replay.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/session_record.hpp"
#include "engine/sentence_analysis.hpp"
#include "engine/sentence_record.hpp"
#include "records/session_records.hpp"
#include "support/files.hpp"
#include "testing/log_builders.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

using testlogs::correction;
using testlogs::digraph;
using testlogs::error_event;
using testlogs::keystroke;

// Targets cycle by n, so sentences n and n + 3 share a target.
const std::vector<std::string> kTargets = {"the cat sat", "quick brown fox", "then they went"};

// Sentence n as capture would log it: timings vary with n; some carry a corrected or
// open error, some end with a wrong character, one has an idle pause.
struct Sentence {
  std::string target, typed;
  Json keystrokes = Json::array(), digraphs = Json::array(), errors = Json::array();

  explicit Sentence(int n) : target(kTargets[static_cast<std::size_t>(n) % kTargets.size()]) {
    // When n % 7 == 5 the last character is typed as x, giving an open error at the end.
    typed = n % 7 == 5 ? target.substr(0, target.size() - 1) + "x" : target;
    double t = 1000.0 * n;
    for (std::size_t i = 0; i < typed.size(); ++i) {
      // Flight times cycle through eleven steps of 0.0137 s above 0.08 s. When n % 13 == 4, the
      // fourth key gets 11 s more, the idle pause.
      const double flight = 0.08 + ((n * 7 + static_cast<int>(i) * 3) % 11) * 0.0137 +
                            (n % 13 == 4 && i == 3 ? 11.0 : 0.0);
      t += flight;
      keystrokes.push_back(keystroke(typed[i] == ' ' ? "SPACE" : "CHARACTER", t, t + 0.09,
                                     i == 0 ? Json(nullptr) : Json(flight)));
      t += 0.09;
      // Digraphs are logged only between two non-space characters, and they carry no timing when n
      // % 9 == 2.
      if (i > 0 && typed[i] != ' ' && typed[i - 1] != ' ')
        digraphs.push_back(
            digraph(typed.substr(i - 1, 2), n % 9 == 2 ? Json(nullptr) : Json(flight)));
    }
    // Every fourth sentence, starting at n = 1, logs a correction keystroke and a corrected error
    // event; a wrong ending adds an uncorrected one.
    if (n % 4 == 1) {
      keystrokes.push_back(correction(t + 0.4));
      errors.push_back(error_event(true, 0.3 + n * 0.01, 1));
    }
    if (typed != target) errors.push_back(error_event(false, nullptr, 0, true));
  }
};

// What completion stores for a sentence, with the history read from the file as it is now.
Json complete(const Sentence& s, SessionRecords& store, const std::string& user) {
  // The history is read before the record is appended, so each record is analysed against only the
  // sessions before it, as replay must do when it walks the file.
  RecordingEventLog events;
  const bool clean = s.typed == s.target;
  const auto history = store.pattern_history(user);
  Json record =
      build_sentence_record({.timestamp = 1.7e9,
                             .user = user,
                             .target_text = s.target,
                             .final_typed_text = s.typed,
                             .completed_clean = clean,
                             .error_events = s.errors,
                             .keystrokes = s.keystrokes,
                             .digraphs = s.digraphs},
                            analyse_sentence({s.keystrokes, s.digraphs, s.errors, s.target},
                                             s.typed, clean, *history, events));
  store.append(record);
  return record;
}

// Parses each output line of replay_sessions and checks that their number equals the count it
// returns.
std::vector<Json> replay(const std::filesystem::path& file, const std::string& user) {
  std::ostringstream out;
  const std::size_t count = replay_sessions(file, user, out);
  std::vector<Json> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) lines.push_back(*loads(line));
  EXPECT_EQ(lines.size(), count);
  return lines;
}

TEST(SessionReplay, ReproducesWhatCompletionStoredForEveryRecord) {
  testing::TempDir dir;
  const auto file = sessions_file_path(dir.path());
  SessionRecords store(file);
  std::vector<Json> stored;
  // The loop writes 64 Guest sentences interleaved with 13 Ann ones, for n divisible by 5 from 0
  // to 60. A torn line and a non-JSON line are added, and replay must skip both.
  for (int n = 0; n < 64; ++n) {
    stored.push_back(complete(Sentence(n), store, "Guest"));
    if (n % 5 == 0) complete(Sentence(n + 1), store, "Ann");
    if (n == 20) std::ofstream(file, std::ios::app) << "\n{\"user\": \"Guest\", \"torn";  // crash
    if (n == 30) std::ofstream(file, std::ios::app) << "not json\n";
  }
  const std::vector<Json> replayed = replay(file, "Guest");
  ASSERT_EQ(replayed.size(), stored.size());
  const std::vector<std::string> lines = read_lines(file);
  bool saw_candidates = false, saw_full_history = false;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const Json& r = replayed[i];
    const std::size_t line = r["line"].get<std::size_t>();
    // Each replayed row's line number must point back to the stored record it came from, checked
    // by parsing that line of the file.
    EXPECT_EQ(*loads(lines.at(line - 1)), stored[i]) << "line " << line;
    for (const char* key :
         {"session_duration", "error_pressure", "error_summary", "session_quality",
          "pattern_summary", "pattern_history", "pattern_candidates"})
      EXPECT_EQ(dumps(r[key]), dumps(stored[i][key])) << key << " of record " << i;
    saw_candidates = saw_candidates || r["pattern_candidates"]["candidate_count"] > 0;
    // Somewhere in the run the history must reach exactly 50 sessions, while the first record
    // starts with none.
    saw_full_history = saw_full_history || r["pattern_history"]["historical_session_count"] == 50;
  }
  EXPECT_TRUE(saw_candidates);
  EXPECT_TRUE(saw_full_history);
  EXPECT_EQ(replayed[0]["pattern_history"]["historical_session_count"], 0);
  EXPECT_EQ(replay(file, "Ann").size(), 13u);
}

TEST(SessionReplay, MissingFieldsUseTheReadingDefaults) {
  testing::TempDir dir;
  const auto file =
      dir.write("sessions.json", "{\"target_text\": \"abc\"}\n\n{\"user\": \"Bo\"}\n{}\n");
  const std::vector<Json> replayed = replay(file, "Guest");
  ASSERT_EQ(replayed.size(), 2u);
  EXPECT_EQ(replayed[0]["line"], 1);
  EXPECT_EQ(replayed[1]["line"], 4);
  const Json& r = replayed[0];
  std::vector<std::string> keys;
  for (const auto& [k, v] : r.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"line", "session_duration", "error_pressure",
                                            "error_summary", "session_quality", "pattern_summary",
                                            "pattern_history", "pattern_candidates"}));
  EXPECT_EQ(dumps(r["session_duration"]), "0");
  EXPECT_EQ(r["error_pressure"], "high");
  EXPECT_EQ(r["error_summary"], "Differences \u00b7 Pressure: High");
  EXPECT_EQ(r["session_quality"]["quality"], "poor");
  EXPECT_EQ(r["session_quality"]["target_length"], 3);
  EXPECT_EQ(r["pattern_summary"]["pattern_count"], 0);
  EXPECT_EQ(r["pattern_candidates"]["candidate_count"], 0);
}

// A directory at the file's path cannot be read, and replay throws FileError instead of returning
// a count.
TEST(SessionReplay, UnreadableFileIsAnError) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir / "sessions.json");
  std::ostringstream out;
  EXPECT_THROW(replay_sessions(dir / "sessions.json", "Guest", out), FileError);
}

}  // namespace
}  // namespace ks
