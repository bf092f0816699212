#pragma once
// The makers' collection service, speaking the three submission exchanges over HTTPS:
// it checks the access code, hands out a one-time upload URL, and confirms a stored
// upload. Submissions are recorded in a database (SQLite or PostgreSQL) and packages
// kept in a folder (uploaded through the service) or in an S3-compatible object store
// (uploaded there directly through presigned URLs). Several instances may share one
// database and one store.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace httplib {
class SSLServer;
}

namespace ks::collect {

class SubmissionDb;
class PackageStore;
class FolderStore;

struct CollectOptions {
  CollectOptions() = default;
  // The embedded default: a folder store with its SQLite file.
  CollectOptions(std::string cert, std::string key, std::filesystem::path folder,
                 std::vector<std::string> codes, double url_lifetime = 900.0,
                 std::function<double()> clock = nullptr)
      : cert_file(std::move(cert)),
        key_file(std::move(key)),
        dir(std::move(folder)),
        access_codes(std::move(codes)),
        url_lifetime_seconds(url_lifetime),
        now(std::move(clock)) {}

  std::string cert_file;
  std::string key_file;
  std::filesystem::path dir;  // the folder store, and the default database's home
  // Accepted codes besides the unrevoked ones kept in the database.
  std::vector<std::string> access_codes;
  double url_lifetime_seconds = 900.0;
  std::function<double()> now;  // seconds since the epoch; the system clock when empty
  // SQLite file or postgresql:// URL; empty: collect.sqlite3 in `dir`.
  std::string database;
  // An object store in place of the folder; the folder store when empty.
  std::shared_ptr<PackageStore> store;
  // The origin upload URLs to the service name ("https://collect.example.org"); empty:
  // the address the service listens on.
  std::string public_origin;
  std::ostream* log = nullptr;          // service events; std::cerr when empty
  int failed_codes_per_minute = 10;     // per client address and per code
  int read_timeout_seconds = 10;        // each piece of a request
  double header_deadline_seconds = 10;  // a request's headers, whole
  int connections_per_address = 64;
  int workers = 128;
};

class CollectService {
 public:
  // Opens the database (creating or migrating its schema); throws when it cannot.
  explicit CollectService(CollectOptions options);
  ~CollectService();
  CollectService(const CollectService&) = delete;
  CollectService& operator=(const CollectService&) = delete;

  // False when the certificate or key could not be loaded.
  bool valid() const;
  // Binds the listening socket; port 0 takes a free port. Returns the port, or -1.
  int bind(const std::string& host, int port);
  // Serves until stop(); returns false when serving failed.
  bool serve();
  bool serving() const;  // true once serve() accepts connections
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ks::collect
