#pragma once
// A small stand-in for the makers' collection service, speaking the three submission
// exchanges over HTTPS: it checks the access code, hands out one-time upload URLs on
// its own origin signed with an HMAC and an expiry, stores each package under its
// folder and confirms stored uploads. For trials and for tests on loopback.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace httplib {
class SSLServer;
}

namespace ks::collect {

struct CollectOptions {
  std::string cert_file;
  std::string key_file;
  std::filesystem::path dir;              // where packages are stored
  std::vector<std::string> access_codes;  // accepted codes
  double url_lifetime_seconds = 900.0;
  std::function<double()> now;  // seconds since the epoch; the system clock when empty
};

// One code per line; surrounding white space and empty lines are ignored. Throws
// std::runtime_error when the file cannot be read.
std::vector<std::string> load_access_codes(const std::filesystem::path& file);

class CollectService {
 public:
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
  void stop();

 private:
  struct Upload {
    std::uint64_t size = 0;
    bool stored = false;
  };
  void install_routes();
  std::string sign(const std::string& id, std::uint64_t size, long long expires) const;
  double now() const;

  CollectOptions options_;
  std::unique_ptr<httplib::SSLServer> server_;
  std::string secret_;
  std::mutex mutex_;
  std::map<std::string, Upload> uploads_;  // by submission id
};

}  // namespace ks::collect
