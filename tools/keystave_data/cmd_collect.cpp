// keystave-data collect: the stand-in collection service, for trials of the
// submission screen and of `keystave-data submit` against a service of one's own.
#include <csignal>
#include <iostream>
#include <string>

#include "collect_service.hpp"
#include "command.hpp"

namespace {

ks::collect::CollectService* running = nullptr;

void stop_on_signal(int) {
  if (running) running->stop();
}

int run_collect(const ks::tool::Args& args) {
  const std::string listen = args.value("--listen");
  const std::string cert = args.value("--cert");
  const std::string key = args.value("--key");
  const std::string dir = args.value("--dir");
  const std::string codes_file = args.value("--access-codes");
  const auto colon = listen.rfind(':');
  if (colon == std::string::npos) {
    std::cerr << "keystave-data collect: --listen takes HOST:PORT\n";
    return 2;
  }
  int port = -1;
  try {
    port = std::stoi(listen.substr(colon + 1));
  } catch (const std::exception&) {
  }
  if (port < 0 || port > 65535) {
    std::cerr << "keystave-data collect: invalid port in " << listen << "\n";
    return 2;
  }
  std::string host = listen.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  try {
    ks::collect::CollectOptions options;
    options.cert_file = cert;
    options.key_file = key;
    options.dir = dir;
    options.access_codes = ks::collect::load_access_codes(codes_file);
    if (options.access_codes.empty()) {
      std::cerr << "keystave-data collect: no access codes in " << codes_file << "\n";
      return 1;
    }
    ks::collect::CollectService service(std::move(options));
    if (!service.valid()) {
      std::cerr << "keystave-data collect: could not load the certificate or key\n";
      return 1;
    }
    const int bound = service.bind(host, port);
    if (bound < 0) {
      std::cerr << "keystave-data collect: could not listen on " << listen << "\n";
      return 1;
    }
    // The port line lets a caller that asked for port 0 find the service.
    std::cout << "listening on https://"
              << (host.find(':') != std::string::npos ? "[" + host + "]" : host) << ":" << bound
              << std::endl;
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

const ks::tool::Register reg{{"collect",
                              {},
                              {{"--listen", "HOST:PORT", true},
                               {"--cert", "FILE", true},
                               {"--key", "FILE", true},
                               {"--dir", "DIR", true},
                               {"--access-codes", "FILE", true}},
                              "stand-in HTTPS collection service",
                              run_collect}};

}  // namespace
