// keystave-data replay: re-runs the sentence analysis over a session file.
#include <iostream>
#include <string>

#include "command.hpp"
#include "engine/session_replay.hpp"
#include "support/files.hpp"

namespace {

// A missing file is reported before any reading, with exit 1. The analysis goes to standard output
// as it is made, and only FileError is caught here.
int run_replay(const ks::tool::Args& args) {
  const std::string& file = args.positional[0];
  const std::string user = args.value("--user", "Guest");
  if (!ks::file_exists(file)) {
    std::cerr << "keystave-data replay: no such file: " << file << "\n";
    return 1;
  }
  try {
    ks::replay_sessions(file, user, std::cout);
  } catch (const ks::FileError& error) {
    std::cerr << "keystave-data replay: " << error.what() << "\n";
    return 1;
  }
  return 0;
}

// The file is the one positional argument, and --user selects whose records are replayed.
const ks::tool::Register reg{{"replay",
                              {"SESSIONS_FILE"},
                              {{"--user", "NAME"}},
                              "recompute each record's analysis (default user Guest)",
                              run_replay}};

}  // namespace
