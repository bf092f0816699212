// keystave-data collect: the collection service, for trials of the submission screen and
// of `keystave-data submit` on one machine (a folder and SQLite), and for the makers'
// service at scale (PostgreSQL and an S3-compatible object store, several instances).
#include <csignal>
#include <iostream>
#include <memory>
#include <string>

#include "access_codes.hpp"
#include "collect_service.hpp"
#include "command.hpp"
#include "s3_store.hpp"

namespace {

// The service that the signal handler stops. It is set only while serve() runs, so a SIGINT or
// SIGTERM that arrives before or after that does nothing.
ks::collect::CollectService* running = nullptr;

void stop_on_signal(int) {
  if (running) running->stop();
}

// Splits at the last colon, so "[::1]:8443" gives host "::1" and port 8443. The port stays -1
// unless all the text after the colon is a number, so "localhost:80x" fails: stoi reads 80 but
// uses only 2 of the 3 characters. The host itself is not checked here.
bool parse_listen(const std::string& listen, std::string& host, int& port) {
  const auto colon = listen.rfind(':');
  if (colon == std::string::npos) return false;
  port = -1;
  try {
    std::size_t used = 0;
    port = std::stoi(listen.substr(colon + 1), &used);
    if (used != listen.size() - colon - 1) port = -1;
  } catch (const std::exception&) {
  }
  host = listen.substr(0, colon);
  // Brackets come off only when something is inside them, so "[]" stays as it is.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  // Port 0 is accepted; the port actually bound is printed later.
  return port >= 0 && port <= 65535;
}

// Usage mistakes exit with 2, and failures to load, bind or serve exit with 1.
int run_collect(const ks::tool::Args& args) {
  const std::string listen = args.value("--listen");
  std::string host;
  int port = -1;
  if (!parse_listen(listen, host, port)) {
    std::cerr << "keystave-data collect: --listen takes HOST:PORT\n";
    return 2;
  }
  const std::string store = args.value("--store");
  const bool s3 = store.rfind("s3://", 0) == 0;
  if (!s3 && (args.has("--s3-endpoint") || args.has("--s3-credentials"))) {
    std::cerr << "keystave-data collect: --s3-endpoint and --s3-credentials need --store "
                 "s3://BUCKET\n";
    return 2;
  }
  if (s3 && (!args.has("--s3-endpoint") || !args.has("--s3-credentials"))) {
    std::cerr << "keystave-data collect: --store s3://BUCKET needs --s3-endpoint and "
                 "--s3-credentials\n";
    return 2;
  }
  // A write past a file size limit must fail as a write, not end the service.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    ks::collect::CollectOptions options;
    options.cert_file = args.value("--cert");
    options.key_file = args.value("--key");
    options.database = args.value("--database");
    options.public_origin = args.value("--public-origin");
    // Codes may also, or only, be kept in the database (keystave-data collect codes).
    if (args.has("--access-codes")) {
      // A codes file that was named but holds no codes is an error rather than a service that
      // would refuse everyone.
      options.access_codes = ks::collect::load_access_codes(args.value("--access-codes"));
      if (options.access_codes.empty()) {
        std::cerr << "keystave-data collect: no access codes in " << args.value("--access-codes")
                  << "\n";
        return 1;
      }
    }
    if (s3) {
      ks::collect::S3Location where;
      where.bucket = store.substr(5);
      where.endpoint = args.value("--s3-endpoint");
      where.region = args.value("--s3-region", "us-east-1");
      where.ca_file = args.value("--s3-ca-file");
      where.credentials = ks::collect::load_s3_credentials(args.value("--s3-credentials"));
      options.store = std::make_shared<ks::collect::S3Store>(where);
      // With an object store there is no folder to hold the default SQLite file, so the database
      // must be named.
      if (options.database.empty()) {
        std::cerr << "keystave-data collect: --store s3://BUCKET needs --database\n";
        return 2;
      }
    } else {
      // A folder store also gives the service its default database location, collect.sqlite3
      // inside it.
      options.dir = store;
    }
    ks::collect::CollectService service(std::move(options));
    if (!service.valid()) {
      std::cerr << "keystave-data collect: could not load the certificate or key\n";
      return 1;
    }
    // bind returns the port actually bound, which matters when 0 was asked for, or a negative
    // number on failure.
    const int bound = service.bind(host, port);
    if (bound < 0) {
      std::cerr << "keystave-data collect: could not listen on " << listen << "\n";
      return 1;
    }
    // The port line lets a caller that asked for port 0 find the service.
    std::cout << "listening on https://"
              << (host.find(':') != std::string::npos ? "[" + host + "]" : host) << ":" << bound
              << std::endl;
    // The pointer is set before the handlers are installed, so a signal always finds the service.
    // It is cleared before the service goes out of scope, so a late signal cannot reach a
    // destroyed object.
    running = &service;
    std::signal(SIGINT, stop_on_signal);
    std::signal(SIGTERM, stop_on_signal);
    const bool ok = service.serve();
    running = nullptr;
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "keystave-data collect: " << e.what() << "\n";
    return 1;
  }
}

// Options marked true are required; the rest are optional, and --s3-region defaults to us-east-1.
const ks::tool::Register reg{{"collect",
                              {},
                              {{"--listen", "HOST:PORT", true},
                               {"--cert", "FILE", true},
                               {"--key", "FILE", true},
                               {"--access-codes", "FILE"},
                               {"--store", "DIR|s3://BUCKET", true},
                               {"--database", "FILE|postgresql://..."},
                               {"--public-origin", "URL"},
                               {"--s3-endpoint", "URL"},
                               {"--s3-region", "REGION"},
                               {"--s3-credentials", "FILE"},
                               {"--s3-ca-file", "FILE"}},
                              "the HTTPS collection service",
                              run_collect}};

}  // namespace
