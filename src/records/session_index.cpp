/*
 * Keeps the store's folded states in one SQLite table keyed by reader and fold key. The writable
 * constructor checks the database under a write lock and gives an empty one the schema. When the
 * database is unusable, that constructor moves it aside and makes a new one; the read-only
 * constructor only checks it, and otherwise leaves the index off. load reads every row, and save
 * replaces all rows in one transaction.
 */
#include "records/session_index.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <system_error>
#include <utility>

namespace ks {
namespace {

// "KSIX"; tells our index from another program's database of the same name.
constexpr int kApplicationId = 0x4B534958;
// Raised whenever what a state holds, or how it is encoded, changes.
constexpr int kFormatVersion = 1;

// Holds one row per reader and fold key; the stamp columns, committed_end and check_bytes make up
// the mark that load returns beside each state.
constexpr const char* kSchema =
    "CREATE TABLE kept_states (reader TEXT NOT NULL, fold_key BLOB NOT NULL, "
    "device INTEGER NOT NULL, inode INTEGER NOT NULL, size INTEGER NOT NULL, "
    "modified_ns INTEGER NOT NULL, changed_ns INTEGER NOT NULL, "
    "committed_end INTEGER NOT NULL, check_bytes BLOB NOT NULL, state BLOB NOT NULL, "
    "PRIMARY KEY (reader, fold_key))";
// Preparing this exact column list also serves as a check that an existing table has the expected
// shape.
constexpr const char* kColumns =
    "SELECT reader, fold_key, device, inode, size, modified_ns, changed_ns, committed_end, "
    "check_bytes, state FROM kept_states";

// Owns a prepared statement and finalizes it when it goes out of scope; callers check ok() before
// stepping.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    ok_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return ok_; }
  sqlite3_stmt* get() { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  bool ok_ = false;
};

bool exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::optional<int> pragma_int(sqlite3* db, const char* sql) {
  Statement s(db, sql);
  if (!s.ok() || sqlite3_step(s.get()) != SQLITE_ROW) return std::nullopt;
  return sqlite3_column_int(s.get(), 0);
}

// A NULL blob gives an empty string; the bytes are copied out before the next step can invalidate
// the pointer.
std::string blob_of(sqlite3_stmt* stmt, int column) {
  const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
  return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
              : std::string();
}

void bind_blob(sqlite3_stmt* stmt, int column, const std::string& bytes) {
  // SQLITE_STATIC means SQLite uses these bytes in place, so the string must stay alive and
  // unchanged until the statement is stepped.
  sqlite3_bind_blob64(stmt, column, bytes.data(), bytes.size(), SQLITE_STATIC);
}

// Why an open index cannot be used, or nullopt when it can (made afresh if empty).
// Taking the write lock without waiting tells a locked index.
std::optional<std::string> unusable_reason(sqlite3* db) {
  // A zero busy timeout makes BEGIN IMMEDIATE fail at once when another connection holds the lock,
  // so a locked index counts as unusable.
  sqlite3_busy_timeout(db, 0);
  if (!exec(db, "BEGIN IMMEDIATE")) return sqlite3_errmsg(db);
  const auto id = pragma_int(db, "PRAGMA application_id");
  const auto version = pragma_int(db, "PRAGMA user_version");
  const auto tables = pragma_int(db, "SELECT count(*) FROM sqlite_master");
  std::optional<std::string> why;
  if (!id || !version || !tables) {
    why = sqlite3_errmsg(db);
  } else if (*tables == 0 && *id == 0 && *version == 0) {
    if (!exec(db, kSchema) ||
        !exec(db, ("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str()) ||
        !exec(db, ("PRAGMA user_version = " + std::to_string(kFormatVersion)).c_str()))
      why = sqlite3_errmsg(db);
  } else if (*id != kApplicationId) {
    why = "not KeyStave's index";
  } else if (*version != kFormatVersion) {
    why = "written by another version (" + std::to_string(*version) + ")";
  } else if (Statement columns(db, kColumns); !columns.ok()) {
    why = std::string("its tables are not the index's: ") + sqlite3_errmsg(db);
  }
  // Any reason, or a failed COMMIT, leads to a rollback, so a half-made schema is not kept.
  if (why || !exec(db, "COMMIT")) {
    if (!why) why = sqlite3_errmsg(db);
    exec(db, "ROLLBACK");
  }
  return why;
}

sqlite3* open_database(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // sqlite3_open_v2 can return a handle even when it fails, so the handle is closed here.
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

}  // namespace

SessionIndex::SessionIndex(std::filesystem::path file, std::ostream& console)
    : file_(std::move(file)) {
  db_ = open_database(file_);
  std::optional<std::string> why = db_ ? unusable_reason(db_) : "it cannot be opened";
  if (!why) return;
  sqlite3_close(db_);
  db_ = nullptr;
  // The old file is renamed rather than deleted, and its -journal file is removed; failures of
  // either are ignored through ec.
  std::filesystem::path aside = file_;
  aside += ".set-aside";
  std::error_code ec;
  std::filesystem::rename(file_, aside, ec);
  std::filesystem::remove(std::filesystem::path(file_.string() + "-journal"), ec);
  console << "Rebuilding " << file_.filename().string() << " (" << *why
          << "); the old one was moved to " << aside.filename().string() << std::endl;
  db_ = open_database(file_);
  // If the fresh file is also unusable, the index stays off (db_ is null) and no second message is
  // printed.
  if (db_ && unusable_reason(db_)) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

SessionIndex::SessionIndex(std::filesystem::path file, ReadOnly)
    : file_(std::move(file)), read_only_(true) {
  std::error_code ec;
  // An absent file is not created: the read-only path returns with the index off.
  if (!std::filesystem::is_regular_file(file_, ec)) return;
  if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db_);
    db_ = nullptr;
    return;
  }
  sqlite3_busy_timeout(db_, 100);
  const auto id = pragma_int(db_, "PRAGMA application_id");
  const auto version = pragma_int(db_, "PRAGMA user_version");
  Statement columns(db_, kColumns);
  if (id != kApplicationId || version != kFormatVersion || !columns.ok()) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

SessionIndex::~SessionIndex() { sqlite3_close(db_); }

std::vector<IndexedState> SessionIndex::load() {
  std::vector<IndexedState> states;
  if (!db_) return states;
  Statement select(db_, kColumns);
  if (!select.ok()) return states;
  sqlite3_stmt* s = select.get();
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(s)) == SQLITE_ROW) {
    IndexedState state;
    state.reader = blob_of(s, 0);
    state.mark.key = blob_of(s, 1);
    state.mark.stamp.device = static_cast<dev_t>(sqlite3_column_int64(s, 2));
    state.mark.stamp.inode = static_cast<ino_t>(sqlite3_column_int64(s, 3));
    state.mark.stamp.size = static_cast<std::uint64_t>(sqlite3_column_int64(s, 4));
    state.mark.stamp.modified_ns = sqlite3_column_int64(s, 5);
    state.mark.stamp.changed_ns = sqlite3_column_int64(s, 6);
    state.mark.committed_end = static_cast<std::uint64_t>(sqlite3_column_int64(s, 7));
    state.mark.check = blob_of(s, 8);
    state.state = blob_of(s, 9);
    states.push_back(std::move(state));
  }
  if (step != SQLITE_DONE) states.clear();  // damaged part way: trust none of it
  return states;
}

bool SessionIndex::save(const std::vector<IndexedState>& states) {
  // An index opened for reading only never writes.
  if (!db_ || read_only_) return false;
  sqlite3_busy_timeout(db_, 100);
  if (!exec(db_, "BEGIN IMMEDIATE")) return false;
  // Every old row is deleted first, so after the commit the table holds exactly the given states.
  bool ok = exec(db_, "DELETE FROM kept_states");
  Statement insert(db_, "INSERT INTO kept_states VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
  ok = ok && insert.ok();
  for (const IndexedState& state : states) {
    if (!ok) break;
    sqlite3_stmt* s = insert.get();
    sqlite3_bind_text(s, 1, state.reader.data(), static_cast<int>(state.reader.size()),
                      SQLITE_STATIC);
    bind_blob(s, 2, state.mark.key);
    sqlite3_bind_int64(s, 3, static_cast<sqlite3_int64>(state.mark.stamp.device));
    sqlite3_bind_int64(s, 4, static_cast<sqlite3_int64>(state.mark.stamp.inode));
    sqlite3_bind_int64(s, 5, static_cast<sqlite3_int64>(state.mark.stamp.size));
    sqlite3_bind_int64(s, 6, state.mark.stamp.modified_ns);
    sqlite3_bind_int64(s, 7, state.mark.stamp.changed_ns);
    sqlite3_bind_int64(s, 8, static_cast<sqlite3_int64>(state.mark.committed_end));
    bind_blob(s, 9, state.mark.check);
    bind_blob(s, 10, state.state);
    ok = sqlite3_step(s) == SQLITE_DONE;
    // Resetting the statement and clearing its bindings lets the one prepared insert run again for
    // the next state.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
  if (ok && exec(db_, "COMMIT")) return true;
  // Any failure rolls back, leaving the previous rows in place.
  exec(db_, "ROLLBACK");
  return false;
}

}  // namespace ks
