#pragma once
// HTTPS services for tests, on 127.0.0.1 only: a throw-away self-signed certificate
// made with the openssl command, and a thread that serves until the test ends.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "testing/temp_dir.hpp"

namespace httplib {
class SSLServer;
}

namespace ks::testing {

struct TestCertificate {
  std::filesystem::path cert;  // also the CA file clients trust
  std::filesystem::path key;
};

// A certificate for 127.0.0.1 and localhost, valid for a day, written into `dir`.
TestCertificate make_test_certificate(const std::filesystem::path& dir);

// Runs `serve` on its own thread; the destructor calls `stop` and joins.
class ServingThread {
 public:
  ServingThread(std::function<bool()> serve, std::function<void()> stop);
  ~ServingThread();
  ServingThread(const ServingThread&) = delete;
  ServingThread& operator=(const ServingThread&) = delete;

 private:
  std::function<void()> stop_;
  std::thread thread_;
};

// A bare TLS server whose routes a test sets before start().
class LoopbackHttps {
 public:
  explicit LoopbackHttps(const TestCertificate& certificate);
  ~LoopbackHttps();
  httplib::SSLServer& server() { return *server_; }
  // Binds to a free port and serves; returns the origin "https://127.0.0.1:PORT".
  std::string start();

 private:
  std::unique_ptr<httplib::SSLServer> server_;
  std::unique_ptr<ServingThread> thread_;
};

// A port on 127.0.0.1 where nothing listens (bound, then closed).
int unused_loopback_port();

}  // namespace ks::testing
