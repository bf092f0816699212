// Reading through the index beside the session file must give what a full read gives
// after every change of the file, and fold only what was appended when the file is
// the one the index was saved from.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>

#include "core/session_record.hpp"
#include "records/session_index.hpp"
#include "records/session_records.hpp"
#include "records/session_scan_table.hpp"
#include "support/byte_codec.hpp"
#include "support/clock.hpp"
#include "support/files.hpp"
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

// Every persisted reading as text, for comparing one store with another.
std::string persisted_readings(SessionStore& store) {
  std::string out = SessionTable::encode(*read_session_table(store));
  for (const std::string& user : testing::step_profiles()) {
    out += '|' + std::to_string(read_session_count(store, user));
    for (const std::string& day : step_days())
      out += '|' + TodayFacts::encode(*read_today_facts(store, user, day));
  }
  for (const std::string& line : seen_lines(store)) out += '\n' + line;
  return out;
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
void expect_exact_and_strict(const State& state) {
  const std::string bytes = State::encode(state);
  const auto back = State::decode(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(State::encode(*back), bytes);
  for (std::size_t n = 0; n < bytes.size(); ++n)
    ASSERT_FALSE(State::decode(std::string_view(bytes).substr(0, n))) << n;
  EXPECT_FALSE(State::decode(bytes + '\0'));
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

  SessionCounts counts;
  counts.by_user = {{"Ana", 3}, {"J\xc3\xbcrgen", 1}, {"", 0}};
  const auto back = SessionCounts::decode(SessionCounts::encode(counts));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->by_user, counts.by_user);
  const std::string bytes = SessionCounts::encode(counts);
  for (std::size_t n = 0; n < bytes.size(); ++n)
    ASSERT_FALSE(SessionCounts::decode(std::string_view(bytes).substr(0, n))) << n;
}

}  // namespace
}  // namespace ks
