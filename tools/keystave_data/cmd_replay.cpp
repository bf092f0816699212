// keystave-data replay: re-runs the sentence analysis over a session file.
#include <iostream>
#include <string>

#include "command.hpp"
#include "records/session_file_replay.hpp"
#include "support/files.hpp"

namespace {

int run_replay(const std::vector<std::string>& args) {
  const auto files = ks::tool::positional(args);
  bool options_ok = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i].rfind("--", 0) != 0) continue;
    options_ok = options_ok && args[i] == "--user" && i + 1 < args.size();
    ++i;
  }
  if (files.size() != 1 || !options_ok) {
    std::cerr << "usage: keystave-data replay SESSIONS_FILE [--user NAME]\n";
    return 2;
  }
  const std::string user = ks::tool::option_value(args, "--user", "Guest");
  if (!ks::file_exists(files[0])) {
    std::cerr << "keystave-data replay: no such file: " << files[0] << "\n";
    return 1;
  }
  try {
    ks::replay_sessions(files[0], user, std::cout);
  } catch (const ks::FileError& error) {
    std::cerr << "keystave-data replay: " << error.what() << "\n";
    return 1;
  }
  return 0;
}

const ks::tool::Register reg{
    {"replay",
     "replay SESSIONS_FILE [--user NAME]   recompute each record's analysis (default user Guest)",
     run_replay}};

}  // namespace
