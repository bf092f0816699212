/*
 * Tracks each TLS connection from the start of its handshake until OpenSSL frees its SSL object.
 * opened() records the connection under an "address port" key and counts it against its address,
 * and closed() removes it again. request_started() and request_finished() mark whether the
 * connection is currently serving a request. A watchdog thread wakes every 250 ms and shuts down
 * the socket of any connection that has waited for headers longer than the deadline. The
 * callbacks, the request hooks and the watchdog all share one mutex.
 */
#include "connection_guard.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <limits>

namespace ks::collect {
namespace {

std::string peer_key(const std::string& address, int port) {
  return address + " " + std::to_string(port);
}

// The peer's address as httplib reports it (inet_ntop of the socket's peer).
bool peer_of(int fd, std::string& address, int& port) {
  // sockaddr_storage is large enough for both IPv4 and IPv6 peers.
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return false;
  char text[INET6_ADDRSTRLEN] = {0};
  if (addr.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
    ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    port = ntohs(in->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto* in = reinterpret_cast<const sockaddr_in6*>(&addr);
    ::inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
    port = ntohs(in->sin6_port);
  } else {
    // A socket of any other family is never recorded, so it is neither counted nor timed.
    return false;
  }
  address = text;
  return true;
}

}  // namespace

ConnectionGuard::ConnectionGuard(int per_address, double header_deadline,
                                 std::function<double()> now)
    : per_address_(per_address), header_deadline_(header_deadline), now_(std::move(now)) {
  // Registering on_free as the free callback with this guard as its argument makes OpenSSL run
  // closed() for every SSL object that carries a stored key.
  ex_index_ = SSL_get_ex_new_index(0, this, nullptr, nullptr, &ConnectionGuard::on_free);
  watchdog_ = std::thread([this] { watch(); });
}

ConnectionGuard::~ConnectionGuard() {
  {
    std::lock_guard lock(mutex_);
    // The flag is set under the lock so the watchdog sees it as soon as notify_all wakes it.
    stopping_ = true;
  }
  wake_.notify_all();
  watchdog_.join();
}

void ConnectionGuard::install(SSL_CTX& ctx) {
  SSL_CTX_set_app_data(&ctx, this);
  SSL_CTX_set_info_callback(&ctx, &ConnectionGuard::on_info);
}

void ConnectionGuard::on_info(const SSL* ssl, int where, int) {
  if (!(where & SSL_CB_HANDSHAKE_START)) return;
  auto* guard = static_cast<ConnectionGuard*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
  if (guard) guard->opened(const_cast<SSL*>(ssl));
}

void ConnectionGuard::on_free(void*, void* ptr, CRYPTO_EX_DATA*, int, long, void* argp) {
  auto* peer = static_cast<std::string*>(ptr);
  if (!peer) return;
  static_cast<ConnectionGuard*>(argp)->closed(*peer);
  delete peer;
}

void ConnectionGuard::opened(SSL* ssl) {
  // Ex data is present only when this connection was already counted, so counting it again would
  // inflate per_address_count_.
  if (SSL_get_ex_data(ssl, ex_index_)) return;  // a later handshake on the same connection
  const int fd = SSL_get_fd(ssl);
  std::string address;
  int port = 0;
  if (fd < 0 || !peer_of(fd, address, port)) return;
  std::lock_guard lock(mutex_);
  // With per_address 64, the 65th connection from one address is shut down; it gets no ex data, so
  // its freeing never decrements the count.
  if (per_address_count_[address] >= per_address_) {
    ::shutdown(fd, SHUT_RDWR);
    return;
  }
  const std::string key = peer_key(address, port);
  SSL_set_ex_data(ssl, ex_index_, new std::string(key));
  // The clock starts at the handshake, so the header deadline also covers a slow TLS handshake.
  connections_[key] = {fd, address, false, now_()};
  ++per_address_count_[address];
}

void ConnectionGuard::closed(const std::string& peer) {
  std::lock_guard lock(mutex_);
  const auto it = connections_.find(peer);
  if (it == connections_.end()) return;
  // Removing an address whose count reaches zero keeps the map from growing with past clients.
  if (--per_address_count_[it->second.address] <= 0) per_address_count_.erase(it->second.address);
  connections_.erase(it);
}

void ConnectionGuard::request_started(const std::string& address, int port) {
  std::lock_guard lock(mutex_);
  const auto it = connections_.find(peer_key(address, port));
  if (it != connections_.end()) it->second.in_request = true;
}

void ConnectionGuard::request_finished(const std::string& address, int port) {
  std::lock_guard lock(mutex_);
  const auto it = connections_.find(peer_key(address, port));
  if (it == connections_.end()) return;
  it->second.in_request = false;
  // On a kept-alive connection the wait for the next request's headers starts over here.
  it->second.waiting_since = now_();
}

void ConnectionGuard::watch() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, std::chrono::milliseconds(250));
    const double now = now_();
    for (auto& [peer, c] : connections_) {
      // With a deadline of 10 and waiting_since 100, the connection is shut down on the first tick
      // after 110.
      if (c.in_request || now - c.waiting_since <= header_deadline_) continue;
      // The socket stays open until the connection is freed, so this fd is still its own.
      ::shutdown(c.fd, SHUT_RDWR);
      // Setting waiting_since to infinity stops this connection from being shut down again on
      // every tick while it waits to be freed.
      c.waiting_since = std::numeric_limits<double>::infinity();
    }
  }
}

}  // namespace ks::collect
