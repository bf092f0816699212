/*
 * Test helpers for talking to a collect server over TLS on loopback. CollectClient sends JSON
 * through httplib, opening a fresh client for each call with certificate checks off. RawTls uses a
 * plain socket with OpenSSL, so tests can send arbitrary bytes and see how the server replies or
 * hangs up. Both turn responses into a Reply whose raw text holds header lines that start with
 * "\n", which is what header() searches for. CollectProcess starts keystave-data collect on a port
 * the system picks, reads the address it prints, and stops it on destruction.
 */
#include "collect_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>

namespace ks::testing {
namespace {

// A failed request leaves a default Reply, and a body that is not JSON leaves an empty Json. The
// headers are appended after the body as "\nName: value" lines.
Reply reply_of(const httplib::Result& r) {
  Reply out;
  if (!r) return out;
  out.status = r->status;
  out.raw = r->body;
  out.body = loads(r->body).value_or(Json());
  for (const auto& [name, value] : r->headers) out.raw += "\n" + name + ": " + value;
  return out;
}

}  // namespace

// The name match is exact and case-sensitive. The value runs to the next CR or LF, or to the end
// of raw; a missing header gives "".
std::string Reply::header(const std::string& name) const {
  const std::string key = "\n" + name + ": ";
  const auto at = raw.find(key);
  if (at == std::string::npos) return "";
  const auto end = raw.find_first_of("\r\n", at + key.size());
  return raw.substr(at + key.size(), end - at - key.size());
}

// The JSON body that both create and confirm send.
Json facts(const std::string& id, std::uint64_t size, const std::string& code) {
  return Json{{"access_code", code},
              {"submission_id", id},
              {"schema_version", 1},
              {"app_version", "0.1.7-beta"},
              {"file_size_bytes", size}};
}

CollectClient::CollectClient(int port, std::string ca_file)
    : port_(port), ca_file_(std::move(ca_file)) {}

Reply CollectClient::post(const std::string& path, const Json& body,
                          const httplib::Headers& headers) {
  httplib::SSLClient client("127.0.0.1", port_);
  client.enable_server_certificate_verification(false);
  client.set_read_timeout(30, 0);
  return reply_of(client.Post(path.c_str(), headers, dumps(body), "application/json"));
}

Reply CollectClient::create(const std::string& id, std::uint64_t size, const std::string& code,
                            const httplib::Headers& headers) {
  return post("/functions/v1/create-submission-upload", facts(id, size, code), headers);
}

Reply CollectClient::confirm(const std::string& id, std::uint64_t size, const std::string& code) {
  return post("/functions/v1/confirm-submission", facts(id, size, code), {});
}

Reply CollectClient::put(const std::string& url, const std::string& body) {
  httplib::SSLClient client("127.0.0.1", port_);
  client.enable_server_certificate_verification(false);
  client.set_read_timeout(30, 0);
  const std::string path = url.substr(url.find('/', 8));
  return reply_of(client.Put(path.c_str(), body, "application/json"));
}

RawTls::RawTls(int port, int read_timeout_seconds) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // SO_RCVTIMEO makes each blocking read give up after the timeout, which bounds read_reply and
  // closed_within.
  timeval timeout{read_timeout_seconds, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  // If connect fails, TLS is never set up and connected_ is not set here, so send and read_reply
  // do nothing.
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return;
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  SSL* ssl = SSL_new(ctx);
  ctx_ = ctx;
  ssl_ = ssl;
  SSL_set_fd(ssl, fd_);
  connected_ = SSL_connect(ssl) == 1;
}

RawTls::~RawTls() {
  SSL_free(static_cast<SSL*>(ssl_));
  SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
  if (fd_ >= 0) ::close(fd_);
}

void RawTls::send(const std::string& bytes) {
  if (connected_) SSL_write(static_cast<SSL*>(ssl_), bytes.data(), static_cast<int>(bytes.size()));
}

// Collects bytes until the blank line after the headers and Content-Length body bytes have
// arrived, or until a read fails or the deadline passes. For example, headers ending at offset 100
// with Content-Length 20 stop once 124 bytes are in. Without Content-Length the body length is
// taken as 0.
Reply RawTls::read_reply(int seconds) {
  Reply out;
  if (!connected_) return out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::string text;
  char buf[4096];
  while (std::chrono::steady_clock::now() < deadline) {
    const int n = SSL_read(static_cast<SSL*>(ssl_), buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    const auto end = text.find("\r\n\r\n");
    if (end == std::string::npos) continue;
    const auto length_at = text.find("Content-Length: ");
    const std::size_t length = length_at < end ? std::stoul(text.substr(length_at + 16)) : 0;
    if (text.size() >= end + 4 + length) break;
  }
  // A reply not starting with "HTTP/1.1 " gives a default Reply; the status is the three
  // characters after it.
  if (text.rfind("HTTP/1.1 ", 0) != 0) return out;
  out.status = std::stoi(text.substr(9, 3));
  const auto end = text.find("\r\n\r\n");
  out.raw = "\n" + text.substr(0, end);
  // Turns CRLF into LF so header() can find each name after "\n".
  for (auto at = out.raw.find("\r\n"); at != std::string::npos; at = out.raw.find("\r\n"))
    out.raw.replace(at, 2, "\n");
  if (end != std::string::npos) out.body = loads(text.substr(end + 4)).value_or(Json());
  return out;
}

// Reads and discards data until the deadline. Any failed read other than a timeout counts as the
// server having closed. errno is saved straight after SSL_read, before later calls can change it.
bool RawTls::closed_within(int seconds) {
  if (!connected_) return true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  char buf[256];
  while (std::chrono::steady_clock::now() < deadline) {
    const int n = SSL_read(static_cast<SSL*>(ssl_), buf, sizeof buf);
    const int err = errno;
    if (n > 0) continue;
    const int error = SSL_get_error(static_cast<SSL*>(ssl_), n);
    const bool timed_out = error == SSL_ERROR_WANT_READ ||
                           (error == SSL_ERROR_SYSCALL && (err == EAGAIN || err == EWOULDBLOCK));
    if (!timed_out) return true;
  }
  return false;
}

Reply raw_request(int port, const std::string& request, int seconds) {
  RawTls connection(port, seconds);
  connection.send(request);
  return connection.read_reply(seconds);
}

}  // namespace ks::testing

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>

extern char** environ;

namespace ks::testing {

// The child's stdout goes into a pipe. The tool path, the subcommand and a listen address with
// port 0 are put before the caller's args, so the system chooses the port.
CollectProcess::CollectProcess(std::vector<std::string> args) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string tool = KEYSTAVE_TOOLS_DIR "/keystave-data";
  args.insert(args.begin(), {tool, "collect", "--listen", "127.0.0.1:0"});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
  pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::FILE* lines = ::fdopen(out[0], "r");
  char line[256] = {0};
  // Blocks until the child prints its first line or exits. The first 13 characters are dropped and
  // the rest is kept as the origin.
  if (std::fgets(line, sizeof line, lines)) origin_ = std::string(line).substr(13);
  std::fclose(lines);
  while (!origin_.empty() && origin_.back() == '\n') origin_.pop_back();
}

CollectProcess::~CollectProcess() {
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

// The port is the number after the last ':' of the origin.
int CollectProcess::port() const { return std::stoi(origin_.substr(origin_.rfind(':') + 1)); }

// Reads the VmRSS line of the child's /proc status; stol skips the leading spaces and stops at the
// unit. Gives -1 when no such line is found.
long CollectProcess::rss_kib() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

}  // namespace ks::testing
