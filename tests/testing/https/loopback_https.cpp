#include "testing/https/loopback_https.hpp"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace ks::testing {

// The key is an unencrypted EC P-256 key. The subjectAltName covers both the IP and localhost, so
// a client may use either name. The paths are single-quoted for the shell, and openssl's output is
// discarded.
TestCertificate make_test_certificate(const std::filesystem::path& dir) {
  TestCertificate c{dir / "test_cert.pem", dir / "test_key.pem"};
  const std::string command =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
      "-subj /CN=localhost -addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout '" +
      c.key.string() + "' -out '" + c.cert.string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0)
    throw std::runtime_error("openssl could not make a certificate");
  return c;
}

ServingThread::ServingThread(std::function<bool()> serve, std::function<void()> stop)
    : stop_(std::move(stop)), thread_([serve = std::move(serve)] { serve(); }) {}

// stop must come first, because the serving loop blocks and join would otherwise wait forever.
ServingThread::~ServingThread() {
  stop_();
  thread_.join();
}

LoopbackHttps::LoopbackHttps(const TestCertificate& certificate)
    : server_(std::make_unique<httplib::SSLServer>(certificate.cert.c_str(),
                                                   certificate.key.c_str())) {}

// Resetting the thread here stops and joins the loop while server_ is still alive.
LoopbackHttps::~LoopbackHttps() { thread_.reset(); }

std::string LoopbackHttps::start() {
  // A result of zero or less means no port could be bound.
  const int port = server_->bind_to_any_port("127.0.0.1");
  if (port <= 0) throw std::runtime_error("could not bind a loopback port");
  thread_ = std::make_unique<ServingThread>([this] { return server_->listen_after_bind(); },
                                            [this] { server_->stop(); });
  return "https://127.0.0.1:" + std::to_string(port);
}

// Binding to port 0 lets the kernel choose a free port, and getsockname reads which one it chose.
// After the socket closes nothing listens there, though another process could take the port.
int unused_loopback_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

}  // namespace ks::testing
