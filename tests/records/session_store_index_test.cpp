// Reading through the index beside the session file must give what a full read gives
// after every change of the file, and fold only what was appended when the file is
// the one the index was saved from.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <streambuf>
#include <thread>

#include "core/session_record.hpp"
#include "records/session_index.hpp"
#include "records/session_records.hpp"
#include "records/session_scan_table.hpp"
#include "support/byte_codec.hpp"
#include "support/clock.hpp"
#include "support/files.hpp"
#include "support/random.hpp"
#include "testing/session_file_steps.hpp"
#include "testing/temp_dir.hpp"

namespace ks {
namespace {

// A reader that keeps every line it folds and counts the lines folded, so a test sees
// what was read afresh.
struct SeenLines {
  std::vector<std::string> lines;
  static inline int folded = 0;

  static std::string encode(const SeenLines& seen) {
    ByteWriter out;
    out.u64(seen.lines.size());
    for (const std::string& line : seen.lines) out.text(line);
    return out.take();
  }
  static std::optional<SeenLines> decode(std::string_view bytes) {
    ByteReader in(bytes);
    SeenLines seen;
    const std::uint64_t n = in.count(8);
    for (std::uint64_t i = 0; i < n && in.ok(); ++i) seen.lines.push_back(in.text());
    if (!in.finished()) return std::nullopt;
    return seen;
  }
};

constexpr SessionReader<SeenLines> kSeenReader{"seen lines", 1, &SeenLines::encode,
                                               &SeenLines::decode};

std::vector<std::string> seen_lines(SessionStore& store) {
  static const auto fold =
      forward_line_fold<SeenLines>("seen", [](SeenLines& seen, std::string_view line) {
        ++SeenLines::folded;
        seen.lines.emplace_back(line);
      });
  return store.read(kSeenReader, fold)->lines;
}

// The dates the step records fall on, each a day with sessions of several profiles.
std::vector<std::string> step_days() {
  return {local_date(1.7e9), local_date(1.7e9 + 2 * 86400.0), local_date(1.7e9 + 86400.0)};
}

std::string recent_text(const RecentSessions& recent) {
  std::string out = std::to_string(recent.unparsable_passed);
  for (const RecentSessionSignals& s : recent.newest)
    out += std::string(" ") + (s.movement ? 'm' : '-') + (s.space_slow ? 's' : '-') +
           (s.punctuation_slow ? 'p' : '-');
  return out;
}

// Each kept reader once, for one profile and day: within every reader's kept states.
std::string readings_of(SessionStore& store, const std::string& user, const std::string& day) {
  return SessionTable::encode(*read_session_table(store)) + '|' +
         std::to_string(read_session_count(store, user)) + '|' +
         TodayFacts::encode(*read_today_facts(store, user, day)) + '|' +
         ProgressTable::encode(*read_progress(store, user)) + '|' +
         NewestPatternHistory::encode(*read_newest_pattern_history(store, user)) + '|' +
         encode_pattern_history_items(*read_pattern_history(store, user)) + '|' +
         recent_text(read_recent_sessions(store, user)) + '|' +
         std::to_string(seen_lines(store).size());
}

// Every persisted reading as text, for comparing one store with another: each reader
// the program keeps in the index, for every profile (and day) the steps use.
std::string persisted_readings(SessionStore& store) {
  std::string out = SessionTable::encode(*read_session_table(store));
  for (const std::string& user : testing::step_profiles()) {
    out += '|' + std::to_string(read_session_count(store, user));
    for (const std::string& day : step_days())
      out += '|' + TodayFacts::encode(*read_today_facts(store, user, day));
    out += '|' + ProgressTable::encode(*read_progress(store, user));
    out += '|' + NewestPatternHistory::encode(*read_newest_pattern_history(store, user));
    out += '|' + encode_pattern_history_items(*read_pattern_history(store, user));
    out += '|' + encode_pattern_history_items(*read_pattern_history(store, user, 3));
    out += '|' + recent_text(read_recent_sessions(store, user));
    out += '|' + recent_text(read_recent_sessions(store, user, 2));
  }
  for (const std::string& line : seen_lines(store)) out += '\n' + line;
  return out;
}

std::string bytes_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SessionStoreIndexTest : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return sessions_file_path(dir.path()); }
  std::filesystem::path index_file() const { return dir.path() / SESSION_INDEX_FILE_NAME; }
  std::unique_ptr<SessionRecords> indexed() {
    return std::make_unique<SessionRecords>(file(), WithSessionIndex{console});
  }
  std::string full_read() { return persisted_readings(*std::make_unique<SessionRecords>(file())); }
  // Lines folded by a new indexed store's first reading of every persisted reader.
  int folded_by_new_run(std::string* readings = nullptr) {
    SeenLines::folded = 0;
    const std::string r = persisted_readings(*indexed());
    if (readings) *readings = r;
    return SeenLines::folded;
  }
  void write(const std::string& text) {
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << text;
  }
  // Changes every kept state in the index.
  void edit_index(const std::function<void(IndexedState&)>& edit) {
    SessionIndex index(index_file(), console);
    auto states = index.load();
    ASSERT_FALSE(states.empty());
    for (IndexedState& s : states) edit(s);
    ASSERT_TRUE(index.save(states));
  }

  testing::TempDir dir;
  std::ostringstream console;
};

// Each step is a new run that starts from the index the run before it saved.
TEST_F(SessionStoreIndexTest, EachRunThroughTheIndexEqualsAFullReadAfterEveryChangeOfTheFile) {
  testing::run_session_file_steps(file(), [&](const std::string& step) {
    auto store = indexed();
    EXPECT_EQ(persisted_readings(*store), full_read()) << step;
    store->save_index();
    // An unchanged file read again through what was just saved.
    EXPECT_EQ(persisted_readings(*indexed()), full_read()) << step;
  });
  EXPECT_EQ(console.str(), "");
}

TEST_F(SessionStoreIndexTest, AKeptStateFoldsOnlyTheAppendedLinesAndAnUnfinishedLineAgain) {
  write("{\"user\": \"Ana\", \"timestamp\": 1}\n[1]\n\n{\"user\": \"Ana\", \"time");
  indexed()->save_index();  // nothing read yet: nothing kept
  EXPECT_EQ(folded_by_new_run(), 4);
  {
    auto store = indexed();
    persisted_readings(*store);
    ASSERT_TRUE(store->save_index());
  }
  std::string readings;
  EXPECT_EQ(folded_by_new_run(&readings), 1) << "the unfinished line only";
  EXPECT_EQ(readings, full_read());

  testing::append_raw(file(), "stamp\": 2}\n{\"user\": \"Bo\"}\n{\"timestamp\": 3}\n");
  EXPECT_EQ(folded_by_new_run(&readings), 3) << "the finished line and two appended";
  EXPECT_EQ(readings, full_read());
}

TEST_F(SessionStoreIndexTest, AStateThatDoesNotFitTheFileIsNotTrusted) {
  const std::string text = "{\"user\": \"Ana\", \"timestamp\": 1}\n{\"user\": \"Bo\"}\n";
  struct Case {
    const char* what;
    std::function<void(IndexedState&)> edit;
    std::string append;  // to the file after the index was edited
  };
  const std::vector<Case> cases = {
      {"indexed length past the end of the file",
       [](IndexedState& s) {
         s.mark.committed_end += 1000;
         s.mark.stamp.size += 1000;
       },
       ""},
      {"past the end, then the file grew beyond it",
       [](IndexedState& s) { s.mark.committed_end += 10; }, std::string(40, 'x') + "\n"},
      {"bytes before the indexed length differ", [](IndexedState& s) { s.mark.check.back() = '!'; },
       "{}\n"},
      {"another file (inode)", [](IndexedState& s) { ++s.mark.stamp.inode; }, "{}\n"},
      {"a state cut short", [](IndexedState& s) { s.state.pop_back(); }, ""},
      {"a state with a byte over", [](IndexedState& s) { s.state += 'x'; }, ""},
      {"a state of garbage", [](IndexedState& s) { s.state = std::string(64, '\xff'); }, ""},
  };
  for (const Case& c : cases) {
    write(text);
    std::filesystem::remove(index_file());
    {
      auto store = indexed();
      persisted_readings(*store);
      ASSERT_TRUE(store->save_index());
    }
    edit_index(c.edit);
    testing::append_raw(file(), c.append);
    std::string readings;
    EXPECT_EQ(folded_by_new_run(&readings), c.append.empty() ? 2 : 3) << c.what;
    EXPECT_EQ(readings, full_read()) << c.what;
  }
}

TEST_F(SessionStoreIndexTest, AReadAheadSavesAndEveryFewAppendsSaveWhatWasAppended) {
  write("{\"user\": \"Ana\", \"timestamp\": 1}\n");
  auto store = indexed();
  store->SessionStore::start_background_read(
      [](SessionStore& s, std::stop_token) { seen_lines(s); });
  store->wait_for_background_read();
  EXPECT_EQ(folded_by_new_run(), 0);

  for (int i = 0; i < 8; ++i) store->append(Json{{"user", "Ana"}, {"timestamp", 2 + i}});
  store->wait_for_background_read();
  EXPECT_EQ(store->take_background_failure(), std::nullopt);
  std::string readings;
  EXPECT_EQ(folded_by_new_run(&readings), 0) << "the appends were read ahead and saved";
  EXPECT_EQ(readings, full_read());
}

// A read-ahead that finds every state it reads kept for the file as it is writes nothing
// (SQLite counts every write in its header, so the bytes tell); one that reads an append
// saves.
TEST_F(SessionStoreIndexTest, AReadAheadOverAnUnchangedFileLeavesTheIndexAsItIs) {
  SeededRandom random(9);
  write(testing::joined(testing::step_lines(random, 20, 1.7e9), true));
  const std::string today = local_date(1.7e9);
  const auto read_ahead = [&] {
    auto store = indexed();
    store->start_background_read("Ana", today);
    store->wait_for_background_read();
    EXPECT_EQ(store->take_background_failure(), std::nullopt);
  };
  read_ahead();
  const std::string saved = bytes_of(index_file());
  ASSERT_FALSE(saved.empty());
  read_ahead();
  EXPECT_EQ(bytes_of(index_file()), saved) << "nothing new was read";

  testing::append_raw(file(), "{\"user\": \"Ana\", \"timestamp\": 1700000100}\n");
  read_ahead();
  EXPECT_NE(bytes_of(index_file()), saved) << "the append was read and saved";
  EXPECT_EQ(persisted_readings(*indexed()), full_read());
}

TEST_F(SessionStoreIndexTest, AStoreWithoutTheIndexNeverWritesOne) {
  write("{\"user\": \"Ana\"}\n");
  SessionRecords plain(file());
  persisted_readings(plain);
  for (int i = 0; i < 10; ++i) plain.append(Json{{"user", "Ana"}});
  plain.wait_for_background_read();
  EXPECT_FALSE(plain.save_index());
  EXPECT_FALSE(std::filesystem::exists(index_file()));
}

// Each persisted state reads back exactly, and any shorter or longer bytes are refused.
template <class State>
void expect_exact_and_strict(const State& state, std::string (*encode)(const State&),
                             std::optional<State> (*decode)(std::string_view)) {
  const std::string bytes = encode(state);
  const auto back = decode(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(encode(*back), bytes);
  // Every cut in the first few kilobytes, where each field is cut somewhere, then a
  // spread of cuts through the rest of a long state.
  for (std::size_t n = 0; n < bytes.size(); n += n < 4096 ? 1 : 251)
    ASSERT_FALSE(decode(std::string_view(bytes).substr(0, n))) << n;
  EXPECT_FALSE(decode(std::string_view(bytes).substr(0, bytes.size() - 1)));
  EXPECT_FALSE(decode(bytes + '\0'));
}

template <class State>
void expect_exact_and_strict(const State& state) {
  expect_exact_and_strict<State>(state, &State::encode, &State::decode);
}

TEST_F(SessionStoreIndexTest, PersistedStatesReadBackExactlyAndRefuseDamage) {
  SeededRandom random(5);
  std::ofstream out(file(), std::ios::binary);
  for (const std::string& line : testing::step_lines(random, 40, 1.7e9)) out << line << '\n';
  out.close();
  SessionRecords store(file());
  const auto table = read_session_table(store);
  ASSERT_GT(table->rows.size(), 30u);
  expect_exact_and_strict(*table);
  const auto today = read_today_facts(store, "Ana", local_date(1.7e9));
  ASSERT_GT(today->session_count, 0);
  expect_exact_and_strict(*today);
  TodayFacts odd;
  odd.lowest_wpm = std::numeric_limits<double>::quiet_NaN();
  odd.duration_seconds = -0.0;
  expect_exact_and_strict(odd);
  expect_exact_and_strict(TodayFacts{});
  expect_exact_and_strict(SessionTable{});

  const auto progress = read_progress(store, "Ana");
  ASSERT_GT(progress->sessions.size(), 10u);
  ASSERT_FALSE(progress->keys.empty());
  expect_exact_and_strict(*progress);
  expect_exact_and_strict(ProgressTable{});
  const auto newest = read_newest_pattern_history(store, "Ana");
  ASSERT_TRUE(newest->found);
  expect_exact_and_strict(*newest);
  const auto items = read_pattern_history(store, "Ana");
  ASSERT_GT(items->size(), 10u);
  expect_exact_and_strict(*items, &encode_pattern_history_items, &decode_pattern_history_items);
  // A summary that is not JSON any more is refused as a whole.
  std::string damaged_bytes = encode_pattern_history_items(*items);
  damaged_bytes[damaged_bytes.find("model_version")] = '"';
  EXPECT_FALSE(decode_pattern_history_items(damaged_bytes));

  SessionCounts counts;
  counts.by_user = {{"Ana", 3}, {"J\xc3\xbcrgen", 1}, {"", 0}};
  const auto back = SessionCounts::decode(SessionCounts::encode(counts));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->by_user, counts.by_user);
  const std::string bytes = SessionCounts::encode(counts);
  for (std::size_t n = 0; n < bytes.size(); ++n)
    ASSERT_FALSE(SessionCounts::decode(std::string_view(bytes).substr(0, n))) << n;
}

// The states a run saved for one file, put in place of another file's, are what a
// new run reads: proof that each reader takes its kept state rather than folding the
// file again, and so that the equality with a full read above is about the index.
TEST_F(SessionStoreIndexTest, EveryReaderStartsFromItsKeptState) {
  SeededRandom random(11);
  testing::TempDir other_dir;
  const auto other_file = sessions_file_path(other_dir.path());
  std::ofstream(other_file, std::ios::binary)
      << testing::joined(testing::step_lines(random, 60, 1.7e9), true);
  write(testing::joined(testing::step_lines(random, 60, 1.7e9), true));
  std::string other_readings;
  {
    SessionRecords other(other_file, WithSessionIndex{console});
    other_readings = readings_of(other, "Ana", step_days()[0]);
    ASSERT_TRUE(other.save_index());
    auto store = indexed();
    readings_of(*store, "Ana", step_days()[0]);
    ASSERT_TRUE(store->save_index());
  }
  ASSERT_NE(other_readings,
            readings_of(*std::make_unique<SessionRecords>(file()), "Ana", step_days()[0]));

  std::vector<IndexedState> others =
      SessionIndex(other_dir.path() / SESSION_INDEX_FILE_NAME, console).load();
  std::set<std::string> readers;
  edit_index([&](IndexedState& s) {
    readers.insert(s.reader);
    for (const IndexedState& o : others)
      if (o.reader == s.reader && o.mark.key == s.mark.key) s.state = o.state;
  });
  EXPECT_EQ(readers,
            (std::set<std::string>{"session table", "session counts", "today's facts",
                                   "progress table", "newest pattern history",
                                   "pattern history items", "recent sessions", "seen lines"}));
  EXPECT_EQ(readings_of(*indexed(), "Ana", step_days()[0]), other_readings);
  EXPECT_EQ(console.str(), "");
}

// Which records fall on a date depends on the zone; a state folded under another
// zone's rule must not be taken for this one's.
TEST_F(SessionStoreIndexTest, TodaysFactsFoldedUnderAnotherTimeZoneAreNotTrusted) {
  const char* old_tz = std::getenv("TZ");
  const std::optional<std::string> saved_tz =
      old_tz ? std::optional<std::string>(old_tz) : std::nullopt;
  const auto set_zone = [](const char* tz) {
    ::setenv("TZ", tz, 1);
    ::tzset();
  };
  // Sessions every two hours over two days, from a UTC midnight.
  constexpr double kMidnight = 1'700'006'400.0;  // 2023-11-15 00:00 UTC
  std::string text;
  for (int i = 0; i < 24; ++i)
    text += "{\"user\": \"Ana\", \"timestamp\": " + std::to_string(kMidnight + i * 7200.0) +
            ", \"session_duration\": 10}\n";
  write(text);
  const auto today_sessions = [&](SessionStore& store) {
    return read_today_facts(store, "Ana", "2023-11-15")->session_count;
  };
  set_zone("UTC0");
  {
    auto store = indexed();
    EXPECT_EQ(today_sessions(*store), 12);
    ASSERT_TRUE(store->save_index());
  }
  for (const char* zone : {"JST-9", "EST5EDT,M3.2.0,M11.1.0", "UTC0"}) {
    set_zone(zone);
    SessionRecords plain(file());
    EXPECT_EQ(today_sessions(*indexed()), today_sessions(plain)) << zone;
  }
  set_zone("JST-9");
  SessionRecords plain(file());
  EXPECT_EQ(today_sessions(plain), 8) << "the zone did change the day's sessions";
  if (saved_tz)
    ::setenv("TZ", saved_tz->c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

// A tool reading the program's folder uses a fitting index and never changes it: not
// after an append, not when it is stale, not when it is no database at all.
TEST_F(SessionStoreIndexTest, AReadingOnlyStoreUsesTheIndexAndNeverWritesIt) {
  SeededRandom random(3);
  write(testing::joined(testing::step_lines(random, 30, 1.7e9), true));
  {
    auto store = indexed();
    persisted_readings(*store);
    ASSERT_TRUE(store->save_index());
  }
  const std::string saved = bytes_of(index_file());

  const std::string expected = full_read();
  SeenLines::folded = 0;
  auto fitting = std::make_unique<SessionStore>(file(), ReadingSessionIndex{});
  EXPECT_EQ(persisted_readings(*fitting), expected);
  EXPECT_EQ(SeenLines::folded, 0) << "read from the index";
  EXPECT_FALSE(fitting->save_index());
  for (int i = 0; i < 10; ++i) fitting->append(Json{{"user", "Ana"}, {"timestamp", 1.8e9 + i}});
  fitting->wait_for_background_read();
  EXPECT_EQ(persisted_readings(*fitting), full_read());
  fitting.reset();
  EXPECT_EQ(bytes_of(index_file()), saved);

  write(testing::joined(testing::step_lines(random, 20, 1.7e9), true));  // replaced in place
  const std::string rewritten = full_read();
  SeenLines::folded = 0;
  {
    auto stale = std::make_unique<SessionStore>(file(), ReadingSessionIndex{});
    EXPECT_EQ(persisted_readings(*stale), rewritten);
  }
  EXPECT_GT(SeenLines::folded, 0);
  EXPECT_EQ(bytes_of(index_file()), saved);

  std::ofstream(index_file(), std::ios::binary | std::ios::trunc) << "not a database";
  {
    auto damaged = std::make_unique<SessionStore>(file(), ReadingSessionIndex{});
    EXPECT_EQ(persisted_readings(*damaged), full_read());
  }
  EXPECT_EQ(bytes_of(index_file()), "not a database");
  EXPECT_FALSE(std::filesystem::exists(index_file().string() + ".set-aside"));
  EXPECT_EQ(console.str(), "");
}

// A console that holds the thread writing to it at its first character until released,
// and tells which thread that was.
class HeldConsole final : public std::streambuf {
 public:
  std::atomic<bool> arrived = false;
  std::atomic<bool> released = false;
  std::thread::id writer;  // set before `arrived`
  std::string text;

 protected:
  int_type overflow(int_type c) override {
    if (!arrived) {
      writer = std::this_thread::get_id();
      arrived = true;
      arrived.notify_all();
      // A write on the test's own thread is a failure to report, not to wait on.
      if (writer != test_thread_) released.wait(false);
    }
    text += traits_type::to_char_type(c);
    return c;
  }

 private:
  std::thread::id test_thread_ = std::this_thread::get_id();
};

// Making the store does not wait for the index: its thread opens it (here a damaged one,
// set aside with a console line the test holds), and a read-ahead asked for meanwhile
// waits behind the load without the caller waiting, then saves a new index.
TEST_F(SessionStoreIndexTest, ConcurrencyTheIndexIsLoadedOnTheStoresThreadNotTheCallers) {
  SeededRandom random(3);
  write(testing::joined(testing::step_lines(random, 12, 1.7e9), true));
  std::ofstream(index_file(), std::ios::binary | std::ios::trunc) << "not a database";
  HeldConsole held;
  std::ostream held_console(&held);
  auto store = std::make_unique<SessionRecords>(file(), WithSessionIndex{held_console});
  held.arrived.wait(false);
  EXPECT_NE(held.writer, std::this_thread::get_id());

  std::atomic<bool> read_ahead = false;
  store->SessionStore::start_background_read([&](SessionStore& s, std::stop_token) {
    seen_lines(s);
    read_ahead = true;
  });
  EXPECT_EQ(store->read_ahead_progress(), 0.0) << "asked for, and under way from now";
  EXPECT_FALSE(read_ahead);
  held.released = true;
  held.released.notify_all();
  store->wait_for_background_read();
  EXPECT_TRUE(read_ahead);
  EXPECT_EQ(store->read_ahead_progress(), std::nullopt);
  EXPECT_EQ(store->take_background_failure(), std::nullopt);
  EXPECT_EQ(held.text.rfind("Rebuilding keystave_index.sqlite3 (", 0), 0u) << held.text;
  EXPECT_EQ(std::count(held.text.begin(), held.text.end(), '\n'), 1);
  EXPECT_EQ(bytes_of(index_file().string() + ".set-aside"), "not a database");
  store.reset();
  EXPECT_EQ(folded_by_new_run(), 0) << "the read-ahead saved what it read";
}

// A reading queued from the window's thread runs after the read-ahead, never stopping
// it; a read-ahead asked for while it runs stops it, and it runs again after that one.
TEST_F(SessionStoreIndexTest, ConcurrencyAQueuedReadingWaitsForReadAheadsAndRunsAgainWhenStopped) {
  SeededRandom random(4);
  const auto lines = testing::step_lines(random, 10, 1.7e9);
  write(testing::joined(lines, true));
  auto store = indexed();
  std::atomic<bool> go = false;
  std::vector<std::string> order;  // written on the store's thread only
  store->SessionStore::start_background_read([&](SessionStore&, std::stop_token) {
    go.wait(false);
    order.push_back("first read-ahead");
  });
  std::atomic<int> runs = 0;
  std::size_t seen = 0;
  store->queue_background_read([&](SessionStore& s, std::stop_token stop) {
    if (++runs == 1) {
      runs.notify_all();
      std::atomic<bool> stopped = false;
      std::stop_callback on_stop(stop, [&] {
        stopped = true;
        stopped.notify_all();
      });
      stopped.wait(false);
      throw ReadsStopped();
    }
    order.push_back("queued");
    seen = seen_lines(s).size();
  });
  EXPECT_EQ(runs, 0) << "behind the read-ahead";
  go = true;
  go.notify_all();
  runs.wait(0);
  store->SessionStore::start_background_read(
      [&](SessionStore&, std::stop_token) { order.push_back("second read-ahead"); });
  store->wait_for_background_read();
  EXPECT_EQ(order, (std::vector<std::string>{"first read-ahead", "second read-ahead", "queued"}));
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(seen, lines.size());
  EXPECT_EQ(store->take_background_failure(), std::nullopt);
}

// A screen asks how far the read-ahead has come while it runs; it is under way from
// the moment it is asked for, each reading is an equal share, and it reports nothing
// once it has ended.
TEST_F(SessionStoreIndexTest, AReadAheadReportsHowFarItHasComeUntilItEnds) {
  SeededRandom random(8);
  write(testing::joined(testing::step_lines(random, 20, 1.7e9), true));
  auto store = indexed();
  EXPECT_EQ(store->read_ahead_progress(), std::nullopt);
  std::atomic<int> phase = 0;
  const auto wait_while = [&](int value) {
    while (phase.load() == value) phase.wait(value);
  };
  const auto go_to = [&](int value) {
    phase = value;
    phase.notify_all();
  };
  store->SessionStore::start_background_read([&](SessionStore& s, std::stop_token) {
    wait_while(0);
    s.begin_read_ahead_step(0, 2);
    seen_lines(s);  // the whole file
    s.begin_read_ahead_step(1, 2);
    go_to(2);
    wait_while(2);
  });
  EXPECT_EQ(store->read_ahead_progress(), 0.0);
  go_to(1);
  wait_while(1);
  EXPECT_EQ(store->read_ahead_progress(), 0.5);
  go_to(3);
  store->wait_for_background_read();
  EXPECT_EQ(store->read_ahead_progress(), std::nullopt);

  // The runs that only fold appends to save the index are not shown as reading.
  store->SessionStore::start_background_read(
      [](SessionStore& s, std::stop_token) { seen_lines(s); });
  store->wait_for_background_read();
  for (int i = 0; i < 8; ++i) store->append(Json{{"user", "Ana"}, {"timestamp", 2e9 + i}});
  EXPECT_EQ(store->read_ahead_progress(), std::nullopt);
  store->wait_for_background_read();
  EXPECT_EQ(store->take_background_failure(), std::nullopt);
}

}  // namespace
}  // namespace ks
