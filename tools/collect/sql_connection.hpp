#pragma once
// The little the collection service asks of a database: run one statement with
// parameters and get its rows back as texts, inside a transaction. SQLite (a file) and
// PostgreSQL (a postgresql:// URL) both answer it; every statement is written once, with
// $1, $2, ... placeholders, which both understand.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace ks::collect {

// The database cannot be reached or failed: the service answers 503 and nothing changes.
class DatabaseUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;
using SqlRow = std::vector<std::optional<std::string>>;  // NULL reads as nullopt

class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  virtual std::vector<SqlRow> run(const std::string& sql,
                                  const std::vector<SqlValue>& params = {}) = 0;
  // Runs `work` as one transaction that holds the database's write lock from its start,
  // so a read inside it and the write that follows see no other instance in between.
  // Rolled back when `work` throws.
  virtual void transaction(const std::function<void()>& work) = 0;
};

std::unique_ptr<SqlConnection> open_sqlite(const std::string& file);
std::unique_ptr<SqlConnection> open_postgresql(const std::string& url);

}  // namespace ks::collect
