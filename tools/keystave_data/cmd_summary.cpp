// keystave-data summary: a profile's performance summary from any session file,
// computed by the same functions the app uses.
#include <iostream>
#include <string>

#include "command.hpp"
#include "records/summary_performance.hpp"
#include "support/files.hpp"
#include "support/json.hpp"

namespace {

int run_summary(const std::vector<std::string>& args) {
  const auto files = ks::tool::positional(args);
  if (files.size() != 1) {
    std::cerr << "usage: keystave-data summary SESSIONS_FILE [--user NAME]\n";
    return 2;
  }
  const std::string user = ks::tool::option_value(args, "--user", "Guest");
  if (!ks::file_exists(files[0])) {
    std::cerr << "keystave-data summary: no such file: " << files[0] << "\n";
    return 1;
  }
  try {
    const ks::Json summary = ks::get_performance_summary_from_file(files[0], user);
    std::cout << ks::dumps(summary) << "\n" << ks::format_performance_summary(summary) << "\n";
  } catch (const ks::FileError& e) {
    std::cerr << "keystave-data summary: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

const ks::tool::Register reg{
    {"summary",
     "summary SESSIONS_FILE [--user NAME]   performance summary of a profile (Guest by default)",
     run_summary}};

}  // namespace
