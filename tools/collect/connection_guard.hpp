#pragma once
// Keeps slow or numerous connections from holding the service's workers: a connection
// gets `header_deadline` seconds from its TLS handshake (and from the end of each answer,
// when kept alive) to deliver a request's headers, and one client address holds at most
// `per_address` connections at once. It watches connections through OpenSSL's callbacks
// on the server's TLS context (handshake start, connection freed) and closes a late one
// by shutting its socket down, which ends the worker's wait at once.
#include <openssl/ssl.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace ks::collect {

class ConnectionGuard {
 public:
  ConnectionGuard(int per_address, double header_deadline, std::function<double()> now);
  ~ConnectionGuard();
  ConnectionGuard(const ConnectionGuard&) = delete;
  ConnectionGuard& operator=(const ConnectionGuard&) = delete;

  // Watches every connection made through this context.
  void install(SSL_CTX& ctx);
  // A request's headers have arrived / its answer has been sent.
  void request_started(const std::string& address, int port);
  void request_finished(const std::string& address, int port);

 private:
  struct Connection {
    int fd = -1;
    std::string address;
    bool in_request = false;
    double waiting_since = 0;
  };
  static void on_info(const SSL* ssl, int where, int ret);
  static void on_free(void* parent, void* ptr, CRYPTO_EX_DATA* ad, int index, long argl,
                      void* argp);
  void opened(SSL* ssl);
  void closed(const std::string& peer);
  void watch();

  int per_address_;
  double header_deadline_;
  std::function<double()> now_;
  int ex_index_ = -1;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::map<std::string, Connection> connections_;  // by "address port"
  std::map<std::string, int> per_address_count_;
  std::thread watchdog_;
};

}  // namespace ks::collect
