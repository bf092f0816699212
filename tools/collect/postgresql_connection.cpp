// PostgreSQL through libpq. One connection per service instance, used by one request at
// a time; a lost connection is re-opened on the next statement, so a database that was
// restarted is used again without restarting the service. Transactions run at
// SERIALIZABLE isolation, retried when the server reports a conflict with another instance.
#include <libpq-fe.h>
#include <poll.h>

#include <cstdio>
#include <mutex>

#include "sql_connection.hpp"

namespace ks::collect {
namespace {

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

class SerializationFailure : public DatabaseUnavailable {
 public:
  using DatabaseUnavailable::DatabaseUnavailable;
};

class PostgresConnection final : public SqlConnection {
 public:
  explicit PostgresConnection(std::string url) : url_(std::move(url)) {
    std::lock_guard lock(mutex_);
    connect();
  }
  ~PostgresConnection() override { PQfinish(conn_); }

  std::vector<SqlRow> run(const std::string& sql, const std::vector<SqlValue>& params) override {
    std::lock_guard lock(mutex_);
    if (!in_transaction_) reconnect_if_lost();
    return run_locked(sql, params);
  }

  void transaction(const std::function<void()>& work) override {
    std::lock_guard lock(mutex_);
    for (int attempt = 0;; ++attempt) {
      reconnect_if_lost();
      run_locked("BEGIN ISOLATION LEVEL SERIALIZABLE", {});
      in_transaction_ = true;
      try {
        work();
        run_locked("COMMIT", {});
        in_transaction_ = false;
        return;
      } catch (const SerializationFailure&) {
        in_transaction_ = false;
        Result(PQexec(conn_, "ROLLBACK"));
        if (attempt >= 20) throw;
      } catch (...) {
        in_transaction_ = false;
        Result(PQexec(conn_, "ROLLBACK"));
        throw;
      }
    }
  }

 private:
  // A server that went away while the connection was idle (a restart, an administrator
  // ending it) has closed the socket; reading what is waiting notices that, so the
  // statement goes to a fresh connection instead of failing on the dead one.
  void reconnect_if_lost() {
    // An idle connection has nothing to read but the odd notice; the server's farewell is
    // a message and then the end of the stream, which the second read finds.
    for (int reads = 0; reads < 4 && PQstatus(conn_) == CONNECTION_OK &&
                        PQtransactionStatus(conn_) == PQTRANS_IDLE;
         ++reads) {
      pollfd ready{PQsocket(conn_), POLLIN, 0};
      if (::poll(&ready, 1, 0) <= 0 || PQconsumeInput(conn_) == 0) break;
    }
    if (PQstatus(conn_) != CONNECTION_OK) connect();
  }

  void connect() {
    PQfinish(conn_);
    // A server that does not answer fails the request after a while instead of holding
    // it; the URL's own connect_timeout, if any, comes later and wins.
    const char* const keys[] = {"connect_timeout", "dbname", nullptr};
    const char* const values[] = {"10", url_.c_str(), nullptr};
    conn_ = PQconnectdbParams(keys, values, 1);
    if (PQstatus(conn_) != CONNECTION_OK) {
      // libpq's message names host and port but never the password.
      throw DatabaseUnavailable(std::string("cannot reach the database: ") + PQerrorMessage(conn_));
    }
    Result(PQexec(conn_, "SET client_min_messages TO warning"));
  }

  std::vector<SqlRow> run_locked(const std::string& sql, const std::vector<SqlValue>& params) {
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (std::size_t i = 0; i < params.size(); ++i) {
      const SqlValue& v = params[i];
      if (std::holds_alternative<std::int64_t>(v)) {
        texts[i] = std::to_string(std::get<std::int64_t>(v));
      } else if (std::holds_alternative<double>(v)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.6f", std::get<double>(v));
        texts[i] = buf;
      } else if (std::holds_alternative<std::string>(v)) {
        texts[i] = std::get<std::string>(v);
      } else {
        continue;
      }
      values[i] = texts[i].c_str();
    }
    Result r(PQexecParams(conn_, sql.c_str(), static_cast<int>(params.size()), nullptr,
                          values.data(), nullptr, nullptr, 0));
    const auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      const char* state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
      const std::string why = std::string("database: ") + PQresultErrorMessage(r.get());
      if (state && (std::string(state) == "40001" || std::string(state) == "40P01"))
        throw SerializationFailure(why);
      throw DatabaseUnavailable(why);
    }
    std::vector<SqlRow> rows;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
      SqlRow row;
      for (int c = 0; c < PQnfields(r.get()); ++c) {
        if (PQgetisnull(r.get(), i, c)) {
          row.emplace_back();
        } else {
          row.emplace_back(std::string(PQgetvalue(r.get(), i, c),
                                       static_cast<std::size_t>(PQgetlength(r.get(), i, c))));
        }
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  std::string url_;
  PGconn* conn_ = nullptr;
  std::recursive_mutex mutex_;
  bool in_transaction_ = false;
};

}  // namespace

std::unique_ptr<SqlConnection> open_postgresql(const std::string& url) {
  return std::make_unique<PostgresConnection>(url);
}

}  // namespace ks::collect
