// keystave-data export: a profile's sessions, one row each, as CSV or JSON Lines, by
// the same functions as the app's "Export CSV..." button.
#include <iostream>
#include <string>

#include "command.hpp"
#include "records/progress_export.hpp"
#include "records/progress_table.hpp"
#include "records/session_store.hpp"
#include "support/files.hpp"

namespace {

int run_export(const ks::tool::Args& args) {
  const std::string& file = args.positional[0];
  const std::string user = args.value("--user", "Guest");
  const auto format = ks::export_format_from_text(args.value("--format", "csv"));
  if (!format) {
    std::cerr << "keystave-data export: --format takes csv or jsonl, not " << args.value("--format")
              << "\n";
    return 2;
  }
  if (!ks::file_exists(file)) {
    std::cerr << "keystave-data export: no such file: " << file << "\n";
    return 1;
  }
  try {
    // The program's index, when it fits the file, spares a full read; it is never written.
    ks::SessionStore sessions(file, ks::ReadingSessionIndex{});
    std::cout << ks::export_sessions(ks::read_progress(sessions, user)->sessions, *format)
              << std::flush;
  } catch (const ks::FileError& e) {
    std::cerr << "keystave-data export: " << e.what() << "\n";
    return 1;
  }
  return std::cout ? 0 : 1;
}

const ks::tool::Register reg{{"export",
                              {"SESSIONS_FILE"},
                              {{"--user", "NAME"}, {"--format", "csv|jsonl"}},
                              "a profile's sessions as rows (Guest, csv by default)",
                              run_export}};

}  // namespace
