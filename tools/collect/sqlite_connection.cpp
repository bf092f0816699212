// SQLite in write-ahead mode with a busy time-out, so several instances on one machine
// share the file; a transaction starts IMMEDIATE, taking the write lock at once.
#include <sqlite3.h>

#include <cstdio>
#include <mutex>

#include "sql_connection.hpp"

namespace ks::collect {
namespace {

class SqliteConnection final : public SqlConnection {
 public:
  explicit SqliteConnection(const std::string& file) {
    // FULLMUTEX makes SQLite serialize calls on this handle itself; mutex_ additionally keeps a
    // transaction's statements together.
    if (sqlite3_open_v2(file.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
      // sqlite3_open_v2 can return a handle even when it fails, which carries the error message
      // and must still be closed; a null handle means allocation failed.
      const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw DatabaseUnavailable("cannot open the database " + file + ": " + why);
    }
    // A writer locked out by another instance retries for up to 10000 ms before the statement
    // fails as busy.
    sqlite3_busy_timeout(db_, 10000);
    run_locked("PRAGMA journal_mode=WAL", {});
    run_locked("PRAGMA synchronous=FULL", {});
  }
  ~SqliteConnection() override { sqlite3_close(db_); }

  std::vector<SqlRow> run(const std::string& sql, const std::vector<SqlValue>& params) override {
    std::lock_guard lock(mutex_);
    return run_locked(sql, params);
  }

  // The mutex is recursive, so calls to run inside `work` on the same thread re-enter it while the
  // transaction holds it, and other threads wait until COMMIT or ROLLBACK.
  void transaction(const std::function<void()>& work) override {
    std::lock_guard lock(mutex_);
    run_locked("BEGIN IMMEDIATE", {});
    try {
      work();
      run_locked("COMMIT", {});
    } catch (...) {
      // The rollback's own result is ignored, so the exception from `work` or COMMIT is the one
      // that reaches the caller.
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

 private:
  std::vector<SqlRow> run_locked(const std::string& sql, const std::vector<SqlValue>& params) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) fail();
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owned(stmt, sqlite3_finalize);
    for (std::size_t i = 0; i < params.size(); ++i) {
      // Parameters are bound by name: params[i] goes to "$i+1" wherever it appears in the
      // statement, in any order. A statement that never uses a given $N gets index 0, and that
      // value is skipped.
      const int at = sqlite3_bind_parameter_index(stmt, ("$" + std::to_string(i + 1)).c_str());
      if (at == 0) continue;
      const SqlValue& v = params[i];
      if (std::holds_alternative<std::int64_t>(v)) {
        sqlite3_bind_int64(stmt, at, std::get<std::int64_t>(v));
      } else if (std::holds_alternative<double>(v)) {
        sqlite3_bind_double(stmt, at, std::get<double>(v));
      } else if (std::holds_alternative<std::string>(v)) {
        const auto& text = std::get<std::string>(v);
        // SQLITE_TRANSIENT makes SQLite take its own copy of the text, since `params` need not
        // outlive the binding.
        sqlite3_bind_text(stmt, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_null(stmt, at);
      }
    }
    std::vector<SqlRow> rows;
    for (;;) {
      const int step = sqlite3_step(stmt);
      if (step == SQLITE_DONE) break;
      if (step != SQLITE_ROW) fail();
      SqlRow row;
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
          row.emplace_back();
        } else if (sqlite3_column_type(stmt, c) == SQLITE_FLOAT) {
          // Times are kept to the microsecond; SQLite's own text form keeps 15 digits.
          char buf[64];
          // Every float is printed with six decimals, so 12.5 reads as "12.500000".
          std::snprintf(buf, sizeof buf, "%.6f", sqlite3_column_double(stmt, c));
          row.emplace_back(buf);
        } else {
          // Integers and text both come back through SQLite's text form, with the length taken
          // from sqlite3_column_bytes.
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
          row.emplace_back(
              std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
        }
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  // Reports the message of the last failed call on this handle.
  [[noreturn]] void fail() {
    throw DatabaseUnavailable(std::string("database: ") + sqlite3_errmsg(db_));
  }

  sqlite3* db_ = nullptr;
  std::recursive_mutex mutex_;
};

}  // namespace

std::unique_ptr<SqlConnection> open_sqlite(const std::string& file) {
  return std::make_unique<SqliteConnection>(file);
}

}  // namespace ks::collect
