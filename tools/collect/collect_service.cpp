#include "collect_service.hpp"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <stdexcept>

#include "support/json.hpp"
#include "support/text.hpp"

namespace ks::collect {
namespace {

constexpr std::uint64_t kMaxPackageBytes = 8ULL << 30;
const char* const kJson = "application/json";

void reply(httplib::Response& res, int status, const Json& body) {
  res.status = status;
  res.set_content(dumps(body), kJson);
}

void refuse(httplib::Response& res, int status, const std::string& error) {
  reply(res, status, Json{{"error", error}});
}

bool same_text(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool is_submission_id(const std::string& id) {
  static const std::regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
  return std::regex_match(id, uuid);
}

std::string to_hex(const unsigned char* data, std::size_t n) {
  std::string out;
  char buf[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", data[i]);
    out += buf;
  }
  return out;
}

// The submission facts both JSON exchanges carry; nullopt (and a refusal sent) when
// the body or the access code is not acceptable.
struct Facts {
  std::string id;
  std::uint64_t size = 0;
  Json body;
};

}  // namespace

std::vector<std::string> load_access_codes(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read access codes: " + file.string());
  std::vector<std::string> codes;
  std::string line;
  while (std::getline(in, line)) {
    std::string code = strip(line);
    if (!code.empty()) codes.push_back(std::move(code));
  }
  return codes;
}

CollectService::CollectService(CollectOptions options)
    : options_(std::move(options)),
      server_(std::make_unique<httplib::SSLServer>(options_.cert_file.c_str(),
                                                   options_.key_file.c_str())) {
  unsigned char key[32];
  if (RAND_bytes(key, sizeof key) != 1) throw std::runtime_error("no randomness for the URL key");
  secret_.assign(reinterpret_cast<const char*>(key), sizeof key);
  server_->set_payload_max_length(kMaxPackageBytes);
  install_routes();
}

CollectService::~CollectService() = default;

bool CollectService::valid() const { return server_->is_valid(); }

int CollectService::bind(const std::string& host, int port) {
  if (port == 0) return server_->bind_to_any_port(host.c_str());
  return server_->bind_to_port(host.c_str(), port) ? port : -1;
}

bool CollectService::serve() { return server_->listen_after_bind(); }

void CollectService::stop() { server_->stop(); }

double CollectService::now() const {
  if (options_.now) return options_.now();
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::string CollectService::sign(const std::string& id, std::uint64_t size,
                                 long long expires) const {
  const std::string message = id + "|" + std::to_string(size) + "|" + std::to_string(expires);
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), secret_.data(), static_cast<int>(secret_.size()),
       reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, &length);
  return to_hex(mac, length);
}

void CollectService::install_routes() {
  // Parses a JSON exchange and checks its access code and facts.
  auto facts_of = [this](const httplib::Request& req,
                         httplib::Response& res) -> std::optional<Facts> {
    const auto body = loads_object(req.body);
    if (!body) {
      refuse(res, 400, "Request body must be a JSON object.");
      return std::nullopt;
    }
    const Json& code = body->value("access_code", Json());
    bool known = false;
    if (code.is_string())
      for (const auto& accepted : options_.access_codes)
        known = same_text(code.get<std::string>(), accepted) || known;
    if (!known) {
      refuse(res, 401, "Invalid access code.");
      return std::nullopt;
    }
    const Json& id = body->value("submission_id", Json());
    const Json& size = body->value("file_size_bytes", Json());
    if (!id.is_string() || !is_submission_id(id.get<std::string>()) || !size.is_number_integer() ||
        size.get<long long>() < 0 || size.get<std::uint64_t>() > kMaxPackageBytes) {
      refuse(res, 400, "Missing or invalid submission_id or file_size_bytes.");
      return std::nullopt;
    }
    return Facts{id.get<std::string>(), size.get<std::uint64_t>(), *body};
  };

  server_->Post("/functions/v1/create-submission-upload",
                [this, facts_of](const httplib::Request& req, httplib::Response& res) {
                  const auto facts = facts_of(req, res);
                  if (!facts) return;
                  {
                    std::lock_guard lock(mutex_);
                    if (uploads_.count(facts->id))
                      return refuse(res, 409, "Submission ID already used.");
                    uploads_[facts->id] = {facts->size, false};
                  }
                  const long long expires =
                      static_cast<long long>(now() + options_.url_lifetime_seconds);
                  const std::string url = "https://" + req.get_header_value("Host") + "/upload/" +
                                          facts->id + "?size=" + std::to_string(facts->size) +
                                          "&expires=" + std::to_string(expires) +
                                          "&sig=" + sign(facts->id, facts->size, expires);
                  reply(res, 200, Json{{"upload_url", url}, {"object_path", facts->id + ".json"}});
                });

  server_->Put(R"(/upload/([0-9a-f-]{36}))",
               [this](const httplib::Request& req, httplib::Response& res,
                      const httplib::ContentReader& read) {
                 const std::string id = req.matches[1];
                 std::uint64_t size = 0;
                 long long expires = 0;
                 try {
                   size = std::stoull(req.get_param_value("size"));
                   expires = std::stoll(req.get_param_value("expires"));
                 } catch (const std::exception&) {
                   return refuse(res, 403, "Invalid upload URL.");
                 }
                 if (!same_text(req.get_param_value("sig"), sign(id, size, expires)))
                   return refuse(res, 403, "Invalid upload URL.");
                 if (now() > static_cast<double>(expires))
                   return refuse(res, 403, "Upload URL expired.");
                 {
                   std::lock_guard lock(mutex_);
                   const auto it = uploads_.find(id);
                   if (it == uploads_.end() || it->second.stored || it->second.size != size)
                     return refuse(res, 403, "Upload URL already used.");
                 }
                 const std::string length = req.get_header_value("Content-Length");
                 std::uint64_t announced = 0;
                 try {
                   announced = length.empty() ? 0 : std::stoull(length);
                 } catch (const std::exception&) {
                   return refuse(res, 400, "Invalid Content-Length.");
                 }
                 if (length.empty()) return refuse(res, 411, "Content-Length required.");
                 if (announced > size) return refuse(res, 413, "Upload larger than announced.");
                 if (announced < size) return refuse(res, 400, "Upload smaller than announced.");

                 std::filesystem::create_directories(options_.dir);
                 const auto target = options_.dir / (id + ".json");
                 const auto part = options_.dir / (id + ".json.part");
                 std::ofstream out(part, std::ios::binary | std::ios::trunc);
                 std::uint64_t received = 0;
                 read([&](const char* data, std::size_t n) {
                   received += n;
                   out.write(data, static_cast<std::streamsize>(n));
                   return received <= size && static_cast<bool>(out);
                 });
                 out.close();
                 if (received != size || !out) {
                   std::filesystem::remove(part);
                   return refuse(res, 400, "Upload did not match the announced size.");
                 }
                 std::filesystem::rename(part, target);
                 std::lock_guard lock(mutex_);
                 uploads_[id].stored = true;
                 res.status = 200;
               });

  server_->Post("/functions/v1/confirm-submission", [this, facts_of](const httplib::Request& req,
                                                                     httplib::Response& res) {
    const auto facts = facts_of(req, res);
    if (!facts) return;
    std::lock_guard lock(mutex_);
    const auto it = uploads_.find(facts->id);
    if (it == uploads_.end() || !it->second.stored)
      return refuse(res, 404, "No stored upload for this submission.");
    if (it->second.size != facts->size) return refuse(res, 400, "File size does not match upload.");
    reply(res, 200, Json{{"status", "confirmed"}, {"object_path", facts->id + ".json"}});
  });
}

}  // namespace ks::collect
