#pragma once
// Requests to a collection service on loopback as a test needs them: the three
// exchanges through httplib's client, and raw requests whose headers a test writes itself.
#include <httplib.h>

#include <string>
#include <vector>

#include "support/json.hpp"

namespace ks::testing {

struct Reply {
  int status = 0;  // 0: no answer
  Json body;       // the JSON answer, or null
  std::string raw;
  std::string header(const std::string& name) const;
};

class CollectClient {
 public:
  explicit CollectClient(int port, std::string ca_file = "");
  Reply create(const std::string& id, std::uint64_t size, const std::string& code,
               const httplib::Headers& headers = {});
  Reply confirm(const std::string& id, std::uint64_t size, const std::string& code);
  // PUT to an upload URL on this service.
  Reply put(const std::string& url, const std::string& body);
  std::string origin() const { return "https://127.0.0.1:" + std::to_string(port_); }

 private:
  Reply post(const std::string& path, const Json& body, const httplib::Headers& headers);
  int port_;
  std::string ca_file_;
};

// A TLS connection to loopback that a test drives byte by byte.
class RawTls {
 public:
  RawTls(int port, int read_timeout_seconds);
  ~RawTls();
  RawTls(const RawTls&) = delete;
  RawTls& operator=(const RawTls&) = delete;
  bool connected() const { return connected_; }  // TCP and TLS handshake done
  void send(const std::string& bytes);
  // The answer: status line and headers, and a body of its Content-Length.
  Reply read_reply(int seconds);
  // True when the service closes the connection within `seconds`.
  bool closed_within(int seconds);

 private:
  int fd_ = -1;
  void* ctx_ = nullptr;
  void* ssl_ = nullptr;
  bool connected_ = false;
};

// Sends `request` as written over TLS, then waits up to `seconds` for the answer's
// status line and headers and a body of its Content-Length.
Reply raw_request(int port, const std::string& request, int seconds = 5);

Json facts(const std::string& id, std::uint64_t size, const std::string& code);

}  // namespace ks::testing

namespace ks::testing {

// keystave-data collect as its own process, on a free loopback port; ended (SIGTERM)
// when the object goes.
class CollectProcess {
 public:
  explicit CollectProcess(std::vector<std::string> args);
  ~CollectProcess();
  CollectProcess(const CollectProcess&) = delete;
  CollectProcess& operator=(const CollectProcess&) = delete;
  const std::string& origin() const { return origin_; }  // empty when it did not start
  int port() const;
  long rss_kib() const;  // resident memory now, from /proc

 private:
  int pid_ = -1;
  std::string origin_;
};

}  // namespace ks::testing
