// keystave-data summary: a profile's performance summary from any session file,
// computed by the same functions the app uses.
#include <iostream>
#include <string>

#include "command.hpp"
#include "records/summary_performance.hpp"
#include "support/files.hpp"
#include "support/json.hpp"

namespace {

// Prints the summary twice on standard output, first as ks::dumps gives it and then as formatted
// text, and returns 1 when the file is missing or a FileError is thrown.
int run_summary(const ks::tool::Args& args) {
  const std::string& file = args.positional[0];
  const std::string user = args.value("--user", "Guest");
  // A missing file is refused here with its own message, while a file that exists but fails to
  // read ends in the FileError below.
  if (!ks::file_exists(file)) {
    std::cerr << "keystave-data summary: no such file: " << file << "\n";
    return 1;
  }
  try {
    const ks::Json summary = ks::get_performance_summary_from_file(file, user);
    std::cout << ks::dumps(summary) << "\n" << ks::format_performance_summary(summary) << "\n";
  } catch (const ks::FileError& e) {
    std::cerr << "keystave-data summary: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

// main refuses a command line without SESSIONS_FILE, so positional[0] always exists when
// run_summary runs.
const ks::tool::Register reg{{"summary",
                              {"SESSIONS_FILE"},
                              {{"--user", "NAME"}},
                              "performance summary of a profile (Guest by default)",
                              run_summary}};

}  // namespace
