// The index beside the session file is a cache: whatever is found under its name that
// is not a whole index of this version is set aside with one console line and made
// afresh, and a save is all or nothing.
#include "records/session_index.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "testing/temp_dir.hpp"

namespace ks {
namespace {

// Builds one state whose mark fills every field, so a round trip through the index shows whether
// any field is lost or narrowed.
IndexedState state(std::string reader, std::string key, std::uint64_t end, std::string bytes) {
  IndexedState s;
  s.reader = std::move(reader);
  s.mark.key = std::move(key);
  // The negative modified time and the nanosecond changed time above 2^60 check that signed and
  // full 64-bit values survive storage; size is set 7 bytes past the end.
  s.mark.stamp = {.device = 2049,
                  .inode = 1234567,
                  .size = end + 7,
                  .modified_ns = -5,
                  .changed_ns = 1'700'000'000'123'456'789};
  s.mark.committed_end = end;
  // The length argument keeps the bytes after the embedded NUL, which a plain C-string constructor
  // would drop, so the check holds a newline, a NUL and a high byte.
  s.mark.check = std::string("line\n\0\xff", 7);
  s.state = std::move(bytes);
  return s;
}

// Every field, for comparing what was saved with what is loaded.
std::string text(const std::vector<IndexedState>& states) {
  // Joins each state's fields with '|' and ends it with a newline, so one string comparison checks
  // every field of every state, in order.
  std::ostringstream out;
  for (const IndexedState& s : states)
    out << s.reader << '|' << s.mark.key << '|' << s.mark.stamp.device << ' ' << s.mark.stamp.inode
        << ' ' << s.mark.stamp.size << ' ' << s.mark.stamp.modified_ns << ' '
        << s.mark.stamp.changed_ns << ' ' << s.mark.committed_end << '|' << s.mark.check << '|'
        << s.state << '\n';
  return out.str();
}

void run_sql(const std::filesystem::path& file, const char* sql) {
  sqlite3* db = nullptr;
  // ASSERT inside a void helper returns from the helper only, so a failed open skips the exec and
  // close.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  // Closing here releases the connection before SessionIndex opens the same file.
  sqlite3_close(db);
}

class SessionIndexTest : public ::testing::Test {
 protected:
  // The index lives directly in the temporary folder, so each test starts without one.
  std::filesystem::path file() const { return dir.path() / SESSION_INDEX_FILE_NAME; }
  // The name the index is moved to when it is set aside.
  std::filesystem::path aside() const {
    return dir.path() / (std::string(SESSION_INDEX_FILE_NAME) + ".set-aside");
  }
  testing::TempDir dir;
  // Collects every console line the index prints, so tests can count them.
  std::ostringstream console;
};

TEST_F(SessionIndexTest, KeepsEveryStateByteForByteAcrossRuns) {
  // Keys with embedded NULs and UTF-8, an empty key and state, and an end of 2^40 check that text
  // is kept byte for byte and ends are kept beyond 32 bits.
  const std::vector<IndexedState> states = {
      state("pattern history items", std::string("50\0Ana", 6), 1000, "[1, 2]"),
      state("recent sessions", "5\0J\xc3\xbcrgen", 0, std::string("\0\x01", 2)),
      state("session counts", "", 1ULL << 40, "")};
  {
    SessionIndex index(file(), console);
    ASSERT_TRUE(index.usable());
    // A file that did not exist loads as no states, not as an error.
    EXPECT_TRUE(index.load().empty());
    ASSERT_TRUE(index.save(states));
  }
  // The first index is destroyed before this one opens, so the load reads the file, not anything
  // held in memory.
  SessionIndex again(file(), console);
  EXPECT_EQ(text(again.load()), text(states));
  ASSERT_TRUE(again.save({states[1]}));
  // Saving one state leaves only that state; the two not given are removed.
  EXPECT_EQ(text(again.load()), text({states[1]})) << "a save replaces all";
  // A healthy index prints nothing and sets nothing aside.
  EXPECT_EQ(console.str(), "");
  EXPECT_FALSE(std::filesystem::exists(aside()));
}

// Each is set aside, said once, and replaced by an empty index that works.
TEST_F(SessionIndexTest, WhatIsNotThisVersionsIndexIsSetAsideAndMadeAfresh) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"not a database", [](const auto& f) { std::ofstream(f) << "{\"user\": \"Ana\"}\n"; },
       "file is not a database"},
      {"another program's database",
       [](const auto& f) { run_sql(f, "CREATE TABLE notes (body TEXT)"); }, "not KeyStave's index"},
      {"an older version",
       [](const auto& f) {
         std::ostringstream quiet;
         { SessionIndex made(f, quiet); }
         run_sql(f, "PRAGMA user_version = 0; PRAGMA user_version = 99");
       },
       "another version (99)"},
      {"the wrong tables",
       [](const auto& f) {
         run_sql(f,
                 "CREATE TABLE kept_states (reader TEXT); PRAGMA application_id = 1263749464; "
                 "PRAGMA user_version = 1");
       },
       "tables are not the index's"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files and the console are cleared per case, so each case's aside size and line count
    // are its own.
    std::filesystem::remove(file());
    std::filesystem::remove(aside());
    console.str("");
    c.make(file());
    const std::uintmax_t size = std::filesystem::file_size(file());
    SessionIndex index(file(), console);
    ASSERT_TRUE(index.usable());
    EXPECT_NE(console.str().find(c.why), std::string::npos) << console.str();
    const std::string said = console.str();
    // Exactly one newline means the reason was given on one line and only once.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(std::filesystem::file_size(aside()), size) << "moved aside whole";
    EXPECT_TRUE(index.load().empty());
    // The fresh index must accept a save and give it back.
    EXPECT_TRUE(index.save({state("r", "k", 1, "s")}));
    EXPECT_EQ(index.load().size(), 1u);
  }
}

TEST_F(SessionIndexTest, ALockedIndexIsSetAsideAndAFailedSaveLeavesTheOldOne) {
  const auto kept = state("session counts", "", 10, "{\"Ana\": 2}");
  {
    SessionIndex index(file(), console);
    ASSERT_TRUE(index.save({kept}));
  }
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &holder), SQLITE_OK);
  // An exclusive transaction on a second connection keeps the index locked while SessionIndex
  // opens it.
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  SessionIndex beside(file(), console);
  EXPECT_NE(console.str().find("locked"), std::string::npos) << console.str();
  EXPECT_TRUE(beside.usable());
  // The lock is released so the save at 143 can succeed and leave a known state in place.
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);

  // A save that cannot take the write lock is refused whole: the index keeps what it had.
  ASSERT_TRUE(beside.save({kept}));
  ASSERT_EQ(sqlite3_open(file().c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  // With the exclusive lock held again, the save must fail rather than write part of the states.
  EXPECT_FALSE(beside.save({state("other", "", 1, "x")}));
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  // The state saved before the refused save is still all there is.
  EXPECT_EQ(text(beside.load()), text({kept}));
}

}  // namespace
}  // namespace ks
