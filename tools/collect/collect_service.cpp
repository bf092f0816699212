/*
 * Runs an HTTPS service that takes submission packages in three steps. First, a POST with an
 * access code issues a submission row and an upload URL. Next, a PUT to that URL streams the
 * package into the folder store. Last, a second POST checks the stored size and confirms the row.
 * Every request first passes screen, which refuses wrong paths, methods, lengths and over-limit
 * addresses before any body is read; code failures are counted per address and per code identity.
 * bind must succeed before serve, since it fixes the origin used in upload URLs.
 */
#include "collect_service.hpp"

#include <httplib.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <regex>
#include <stdexcept>

#include "access_codes.hpp"
#include "connection_guard.hpp"
#include "crypto.hpp"
#include "folder_store.hpp"
#include "submission_db.hpp"
#include "support/json.hpp"

namespace ks::collect {
namespace {

// 8 << 30 is 8 GiB: both the largest size a package may declare and the payload limit given to the
// server.
constexpr std::uint64_t kMaxPackageBytes = 8ULL << 30;
// The two JSON exchanges carry a code and a few facts; nothing larger is read.
constexpr std::uint64_t kJsonBodyLimit = 16 << 10;
// An upload whose process died leaves its claim and part file; after this long they
// are taken for leftovers.
constexpr double kUploadLease = 6 * 3600.0;
const char* const kCreatePath = "/functions/v1/create-submission-upload";
const char* const kConfirmPath = "/functions/v1/confirm-submission";
const char* const kJson = "application/json";

// Every refusal body is a JSON object with a single "error" field.
void refuse(httplib::Response& res, int status, const std::string& error) {
  res.status = status;
  res.set_content(dumps(Json{{"error", error}}), kJson);
}

bool is_submission_id(const std::string& id) {
  // Only lowercase hex in the 8-4-4-4-12 form passes, the same pattern the PUT route matches.
  static const std::regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
  return std::regex_match(id, uuid);
}

// Content-Length as sent: digits only, nothing else ("5x" is not 5).
std::optional<std::uint64_t> content_length(const httplib::Request& req) {
  // Both a missing header and a repeated Content-Length header are refused.
  if (!req.has_header("Content-Length") || req.get_header_value_count("Content-Length") != 1)
    return std::nullopt;
  const std::string text = req.get_header_value("Content-Length");
  // At most 19 digits: the largest such number, 9999999999999999999, is still below 2^64, so
  // stoull cannot overflow here.
  if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoull(text);
}

struct Facts {
  std::string id;
  std::uint64_t size = 0;
  std::string app_version;
  std::int64_t schema_version = 0;
  std::string code_identity;
};

}  // namespace

struct CollectService::Impl {
  CollectOptions options;
  ConnectionGuard guard;  // outlives the server, whose connections it watches
  std::unique_ptr<httplib::SSLServer> server;
  std::unique_ptr<SubmissionDb> db;
  std::shared_ptr<PackageStore> store;
  FolderStore* folder = nullptr;        // the store when packages go through the service
  AccessCodes codes;                    // from the codes file
  std::unique_ptr<StoredCodes> stored;  // in the database
  // Each limiter allows failed_codes_per_minute failures in 60 seconds: one counts per client
  // address, the other per code identity.
  FailureLimiter by_address, by_code;
  // Set by the first successful bind and used in the upload URLs this service serves itself.
  std::string origin;
  std::ostream& log;

  explicit Impl(CollectOptions o)
      : options(std::move(o)),
        guard(options.connections_per_address, options.header_deadline_seconds,
              [this] { return now(); }),
        server(
            std::make_unique<httplib::SSLServer>([this](SSL_CTX& ctx) { return set_up_tls(ctx); })),
        codes(options.access_codes),
        by_address(options.failed_codes_per_minute, 60.0),
        by_code(options.failed_codes_per_minute, 60.0),
        log(options.log ? *options.log : std::cerr) {
    // The file's codes now live on only as hashes in codes, so the plain copies in options are
    // dropped.
    options.access_codes.clear();
    // A store passed in is used as is. Otherwise a FolderStore on dir is made, and only then is
    // folder set, which is what lets the PUT route accept uploads.
    if (options.store) {
      store = options.store;
    } else {
      auto folder_store = std::make_shared<FolderStore>(options.dir);
      folder = folder_store.get();
      store = folder_store;
    }
    if (options.database.empty()) {
      std::filesystem::create_directories(options.dir);
      options.database = (options.dir / "collect.sqlite3").string();
    }
    db = SubmissionDb::open(options.database);
    stored = std::make_unique<StoredCodes>(db->connection());
    if (codes.empty() && !stored->any_unrevoked())
      log << "collect: no access codes yet: every request is refused until one is added "
             "with keystave-data collect codes add"
          << std::endl;
    // Leftovers of uploads that died with an earlier run.
    const double stale = now() - kUploadLease;
    // Runs after both the store and the database exist, since remove_stale_uploads reads rows and
    // lists store keys; stale lies six hours before now.
    db->release_stale_claims(stale);
    if (folder) {
      folder->remove_stale_parts(stale);
    } else {
      // A store that is down now is no reason not to start; its leftovers wait.
      try {
        remove_stale_uploads();
      } catch (const std::exception& e) {
        log << "collect: removing leftover uploads failed: " << e.what() << std::endl;
      }
    }

    server->set_payload_max_length(kMaxPackageBytes);
    server->set_read_timeout(options.read_timeout_seconds, 0);
    server->set_write_timeout(30, 0);
    server->set_keep_alive_timeout(5);
    const int workers = options.workers;
    // Requests are handled on a pool of options.workers threads.
    server->new_task_queue = [workers] {
      return new httplib::ThreadPool(static_cast<std::size_t>(workers));
    };
    install_routes();
  }

  bool set_up_tls(SSL_CTX& ctx) {
    // Requires TLS 1.2 or later with no compression, plus a certificate chain and a key that
    // matches it. Returns false if any of them fails to load, and the guard is installed only once
    // all succeed.
    SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(&ctx, SSL_OP_NO_COMPRESSION);
    if (SSL_CTX_use_certificate_chain_file(&ctx, options.cert_file.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(&ctx, options.key_file.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(&ctx) != 1)
      return false;
    guard.install(ctx);
    return true;
  }

  double now() const {
    // When options.now is set, it replaces the system clock for every time the service reads.
    if (options.now) return options.now();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
  }

  std::string identity_of(const std::string& code) const {
    // The first 16 hex characters (64 bits) of an HMAC keyed by the database's service key. It
    // keys by_code and is stored with the row, so confirm accepts only the code that issued the
    // submission.
    return to_hex(hmac_sha256(db->service_key(), "code:" + code)).substr(0, 16);
  }

  // Refuses a body before it is read: the JSON exchanges take a few kB, the upload
  // route a declared length; everything else is not served.
  httplib::Server::HandlerResponse screen(const httplib::Request& req, httplib::Response& res) {
    using R = httplib::Server::HandlerResponse;
    // Paired with request_finished in the logger set by install_routes.
    guard.request_started(req.remote_addr, req.remote_port);
    const bool json_route = req.path == kCreatePath || req.path == kConfirmPath;
    const bool upload_route = req.path.rfind("/upload/", 0) == 0;
    const auto length = content_length(req);
    auto stop = [&](int status, const std::string& error) {
      // Every refusal here asks for the connection to close, since the body behind the request has
      // not been read.
      res.set_header("Connection", "close");
      refuse(res, status, error);
      return R::Handled;
    };
    // Checks run in this order, so a wrong path gets 404 before its method or length is looked at.
    // Only the JSON routes are held back by address here.
    if (!json_route && !upload_route) return stop(404, "Not found.");
    if (json_route && req.method != "POST") return stop(405, "Method not allowed.");
    if (upload_route && req.method != "PUT") return stop(405, "Method not allowed.");
    // A chunked body has no declared length to check in advance, so it is refused like a missing
    // length.
    if (req.has_header("Transfer-Encoding")) return stop(411, "Content-Length required.");
    if (!req.has_header("Content-Length")) return stop(411, "Content-Length required.");
    if (!length) return stop(400, "Invalid Content-Length.");
    if (json_route && *length > kJsonBodyLimit) return stop(413, "Request body too large.");
    if (json_route) {
      if (const double wait = by_address.wait_for(req.remote_addr, now()); wait > 0)
        return too_many(res, wait), R::Handled;
    }
    return R::Unhandled;
  }

  void too_many(httplib::Response& res, double wait) {
    // The wait is rounded up to whole seconds, so 0.2 s is sent as "1".
    res.set_header("Retry-After", std::to_string(static_cast<long long>(std::ceil(wait))));
    refuse(res, 429, "Too many failed attempts. Try again later.");
  }

  // The body's facts with the access code checked; nullopt with the refusal sent.
  std::optional<Facts> facts_of(const httplib::Request& req, httplib::Response& res) {
    const auto body = loads_object(req.body);
    if (!body) {
      refuse(res, 400, "Request body must be a JSON object.");
      return std::nullopt;
    }
    const Json& code = body->value("access_code", Json());
    const std::string code_text = code.is_string() ? code.get<std::string>() : "";
    // A missing or non-string code becomes "", so such requests are still limited, all under the
    // identity of "".
    const std::string code_key = "code:" + identity_of(code_text);
    const double t = now();
    if (const double wait =
            std::max(by_address.wait_for(req.remote_addr, t), by_code.wait_for(code_key, t));
        wait > 0) {
      too_many(res, wait);
      return std::nullopt;
    }
    // Both sources are always asked, so the time taken does not tell which holds a code.
    const bool in_file = code.is_string() && codes.accepts(code_text);
    const bool in_database = code.is_string() && stored->accepts(code_text);
    if (!in_file && !in_database) {
      // One failure counts against both the address and the code identity, at the same t.
      by_address.record_failure(req.remote_addr, t);
      by_code.record_failure(code_key, t);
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
    Facts facts{id.get<std::string>(), size.get<std::uint64_t>(), "", 0, identity_of(code_text)};
    const Json& version = body->value("app_version", Json());
    const Json& schema = body->value("schema_version", Json());
    if (version.is_string()) facts.app_version = version.get<std::string>();
    // app_version and schema_version are optional: a value of any other type leaves "" and 0.
    if (schema.is_number_integer()) facts.schema_version = schema.get<std::int64_t>();
    return facts;
  }

  // Runs a handler, turning a database or store that is down into a 503 that is logged.
  template <typename F>
  void guarded(httplib::Response& res, const char* step, F&& handler) {
    try {
      handler();
    } catch (const std::exception& e) {
      log << "collect: " << step << " failed: " << e.what() << std::endl;
      refuse(res, 503, "The collection service is unavailable. Please try again later.");
    }
  }

  void create(const httplib::Request& req, httplib::Response& res) {
    const auto facts = facts_of(req, res);
    if (!facts) return;
    const double t = now();
    // 32 random bytes become 64 hex characters. Only the token's SHA-256 is stored, and its first
    // 16 characters make this issue's upload key distinct.
    const std::string token = to_hex(random_bytes(32));
    Submission s;
    s.id = facts->id;
    s.code_identity = facts->code_identity;
    s.app_version = facts->app_version;
    s.schema_version = facts->schema_version;
    s.declared_size = facts->size;
    s.object_key = facts->id + ".json";
    s.upload_key = store->upload_key(s.object_key, token.substr(0, 16));
    s.url_expires = t + options.url_lifetime_seconds;
    // The store is asked before the row exists, so a store that is down leaves nothing issued.
    store->stored_size(s.upload_key);
    const auto presigned = store->presigned_put(s.upload_key, s.declared_size, t,
                                                static_cast<int>(options.url_lifetime_seconds));
    // issue returning false is answered as an id already used. t - kUploadLease is the same lease
    // cut-off the constructor uses for stale claims.
    if (!db->issue(s, sha256_hex(token), t, t - kUploadLease))
      return refuse(res, 409, "Submission ID already used.");
    // A store that presigns a URL gets the client's PUT directly; otherwise the client PUTs to
    // this service with the token in the query.
    const std::string url = presigned ? *presigned : origin + "/upload/" + s.id + "?token=" + token;
    res.status = 200;
    res.set_content(dumps(Json{{"upload_url", url}, {"object_path", s.object_key}}), kJson);
  }

  // A refused upload's body is read and dropped when it is small enough, so the client,
  // still sending, gets the answer instead of a reset connection; a larger one is cut off.
  static void refuse_upload(httplib::Response& res, const httplib::ContentReader& read, int status,
                            const std::string& error) {
    // 8 << 20 is 8 MiB. A 20 MiB body stops being read once the running count passes 8 MiB, and
    // the connection is then closed.
    constexpr std::uint64_t kDrainLimit = 8 << 20;
    std::uint64_t dropped = 0;
    bool whole = true;
    read([&](const char*, std::size_t n) {
      dropped += n;
      whole = dropped <= kDrainLimit;
      return whole;
    });
    if (!whole) res.set_header("Connection", "close");
    refuse(res, status, error);
  }

  void upload(const httplib::Request& req, httplib::Response& res,
              const httplib::ContentReader& read) {
    // The id captured by the route's pattern.
    const std::string id = req.matches[1];
    const std::string token_hash = sha256_hex(req.get_param_value("token"));
    const auto row = db->find(id);
    // Without a FolderStore this route takes no uploads. An unknown id gets the same 403 as a bad
    // token.
    if (!row || !folder) return refuse_upload(res, read, 403, "Invalid upload URL.");
    // screen already refused upload requests with a missing or malformed Content-Length, so a
    // value is present.
    const std::uint64_t length = *content_length(req);
    // The body must be exactly the size create was told, and this is checked before the URL is
    // claimed.
    if (length > row->declared_size)
      return refuse_upload(res, read, 413, "Upload larger than announced.");
    if (length < row->declared_size)
      return refuse_upload(res, read, 400, "Upload smaller than announced.");
    switch (db->claim(id, token_hash, now())) {
      case ClaimOutcome::claimed:
        break;
      case ClaimOutcome::expired:
        return refuse_upload(res, read, 403, "Upload URL expired.");
      case ClaimOutcome::used:
        return refuse_upload(res, read, 409, "Upload URL already used.");
      case ClaimOutcome::invalid:
        return refuse_upload(res, read, 403, "Invalid upload URL.");
    }
    std::string error;
    WriteOutcome outcome = WriteOutcome::failed;
    try {
      // The callback streams the body into the sink; a sink returning false stops the read.
      outcome = folder->write(
          row->upload_key, token_hash.substr(0, 16), row->declared_size,
          [&](const FolderStore::Sink& sink) {
            read([&](const char* d, std::size_t n) { return sink(d, n); });
          },
          error);
    } catch (...) {
      // An exception still finishes the claim as not stored before guarded turns it into a 503.
      db->finish_upload(id, token_hash, false, now());
      throw;
    }
    // The claim is finished whatever the outcome, and counts as stored only for
    // WriteOutcome::stored.
    db->finish_upload(id, token_hash, outcome == WriteOutcome::stored, now());
    switch (outcome) {
      case WriteOutcome::stored:
        res.status = 200;
        return;
      case WriteOutcome::wrong_size:
        return refuse(res, 400, "Upload did not match the announced size.");
      case WriteOutcome::no_space:
        log << "collect: storage full: " << error << std::endl;
        return refuse(res, 507, "The collection service has no room to store the upload.");
      case WriteOutcome::failed:
        log << "collect: storing an upload failed: " << error << std::endl;
        return refuse(res, 503, "The collection service could not store the upload.");
    }
  }

  void confirm(const httplib::Request& req, httplib::Response& res) {
    const auto facts = facts_of(req, res);
    if (!facts) return;
    const auto row = db->find(facts->id);
    // A submission issued under another code gets the same 404 as an unknown one.
    if (!row || row->code_identity != facts->code_identity)
      return refuse(res, 404, "No stored upload for this submission.");
    if (row->declared_size != facts->size)
      return refuse(res, 400, "File size does not match upload.");
    auto confirmed = [&] {
      res.status = 200;
      res.set_content(dumps(Json{{"status", "confirmed"}, {"object_path", row->object_key}}),
                      kJson);
    };
    // A repeated confirmation gets the same answer as the first.
    if (row->state == "confirmed") return confirmed();
    if (row->state == "uploading") return refuse(res, 409, "Upload still in progress.");
    const auto stored = store->stored_size(row->upload_key);
    if (!stored) return refuse(res, 404, "No stored upload for this submission.");
    if (*stored != row->declared_size)
      return refuse(res, 400, "Stored upload does not match the announced size.");
    const bool separate = row->upload_key != row->object_key;
    // An upload kept under its own key is promoted to the object key before the row is marked
    // confirmed.
    if (separate) store->promote(row->upload_key, row->object_key);
    if (db->confirm(facts->id, row->upload_key, now())) {
      if (separate) remove_upload(row->upload_key);
      return confirmed();
    }
    // When db->confirm returns false, the row is read again. If it is confirmed by then, the
    // answer is still confirmed; otherwise the client gets 409.
    const auto again = db->find(facts->id);
    if (again && again->state == "confirmed") return confirmed();
    refuse(res, 409, "Upload still in progress.");
  }

  // An upload key left behind is removed at the next start.
  void remove_upload(const std::string& key) {
    try {
      // A failed removal is logged rather than thrown, so the confirmation is still answered, and
      // the copy is left for remove_stale_uploads at the next start.
      store->remove(key);
    } catch (const std::exception& e) {
      log << "collect: removing a confirmed upload's copy failed: " << e.what() << std::endl;
    }
  }

  // Upload keys of confirmed or re-issued submissions: a URL used again after its
  // upload was confirmed, or a confirmation cut short before its clean-up.
  void remove_stale_uploads() {
    for (const std::string& key : store->keys("incoming/")) {
      // The text between a key's first '-' and its last ".json" is taken as the submission id.
      // Keys that lack either mark, or have them reversed, are skipped.
      const auto dash = key.find('-');
      const auto dot = key.rfind(".json");
      if (dash == std::string::npos || dot == std::string::npos || dot < dash) continue;
      const auto row = db->find(key.substr(dash + 1, dot - dash - 1));
      // Removed when no row has that id, when the row is confirmed, or when the row now names
      // another upload key.
      if (!row || row->state == "confirmed" || row->upload_key != key) remove_upload(key);
    }
  }

  void install_routes() {
    // screen runs before any route handler.
    server->set_pre_routing_handler(
        [this](const httplib::Request& req, httplib::Response& res) { return screen(req, res); });
    server->Post(kCreatePath, [this](const httplib::Request& req, httplib::Response& res) {
      guarded(res, "issuing an upload URL", [&] { create(req, res); });
    });
    server->Put(R"(/upload/([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}))",
                [this](const httplib::Request& req, httplib::Response& res,
                       const httplib::ContentReader& read) {
                  guarded(res, "an upload", [&] { upload(req, res, read); });
                });
    server->Post(kConfirmPath, [this](const httplib::Request& req, httplib::Response& res) {
      guarded(res, "a confirmation", [&] { confirm(req, res); });
    });
    server->set_logger([this](const httplib::Request& req, const httplib::Response&) {
      guard.request_finished(req.remote_addr, req.remote_port);
    });
    // Errors that httplib produces on its own get the same JSON error body, while a body a handler
    // already set is kept.
    server->set_error_handler([](const httplib::Request&, httplib::Response& res) {
      if (res.body.empty()) refuse(res, res.status, "Request refused.");
    });
  }
};

CollectService::CollectService(CollectOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

CollectService::~CollectService() = default;

bool CollectService::valid() const { return impl_->server->is_valid(); }

int CollectService::bind(const std::string& host, int port) {
  // Port 0 binds any free port and returns it. Otherwise the result is the given port, or -1 on
  // failure.
  const int bound = port == 0 ? impl_->server->bind_to_any_port(host.c_str())
                              : (impl_->server->bind_to_port(host.c_str(), port) ? port : -1);
  if (bound >= 0 && impl_->origin.empty()) {
    impl_->origin = impl_->options.public_origin;
    if (impl_->origin.empty())
      impl_->origin = "https://" + (host.find(':') != std::string::npos ? "[" + host + "]" : host) +
                      ":" + std::to_string(bound);
  }
  return bound;
}

// Serves on the port bind opened, so bind must have succeeded first.
bool CollectService::serve() { return impl_->server->listen_after_bind(); }

bool CollectService::serving() const { return impl_->server->is_running(); }

void CollectService::stop() { impl_->server->stop(); }

}  // namespace ks::collect
