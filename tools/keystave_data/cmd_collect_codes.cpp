// keystave-data collect codes add|revoke|list: access codes kept in the collection
// database, which every service instance using it reads for each request. A code is
// read from standard input, never from the command line, and stored only as a salted
// hash; nothing here prints a code or a hash.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "access_codes.hpp"
#include "command.hpp"
#include "submission_db.hpp"
#include "support/clock.hpp"
#include "support/text.hpp"

namespace {

using ks::collect::StoredCodes;

// The limit is counted in bytes, so a label with multi-byte UTF-8 characters holds fewer
// characters than this.
constexpr std::size_t kMaxLabelLength = 200;

// Both URL schemes count as PostgreSQL, the same two that SubmissionDb::open accepts.
bool is_postgresql(const std::string& where) {
  return where.starts_with("postgresql://") || where.starts_with("postgres://");
}

// Where the service keeps its database: --database, else collect.sqlite3 in the
// --store folder, as the service itself finds it. A missing SQLite file is made only
// when a code is added, so a mistyped folder is reported instead of made.
std::optional<std::string> database_of(const ks::tool::Args& args, bool create,
                                       std::string& error) {
  std::string where = args.value("--database");
  if (where.empty()) {
    const std::string store = args.value("--store");
    if (store.empty()) {
      error = "give the service's --store DIR or --database FILE|postgresql://...";
      return std::nullopt;
    }
    // An object store has no folder where the SQLite file could live.
    if (store.starts_with("s3://")) {
      error = "with --store s3://BUCKET the database is elsewhere: give --database";
      return std::nullopt;
    }
    // The folder is made only for add. For example, list with --store /data/typo reports "no
    // collection database at /data/typo/collect.sqlite3" instead of creating it.
    if (create) std::filesystem::create_directories(store);
    where = (std::filesystem::path(store) / "collect.sqlite3").string();
  }
  // Only an SQLite path can be checked for existence; a PostgreSQL URL is passed on and fails, if
  // it does, when opened.
  if (!is_postgresql(where) && !create && !std::filesystem::exists(where)) {
    error = "no collection database at " + where;
    return std::nullopt;
  }
  return where;
}

// Reports a location error under the subcommand's name and returns null, and each caller turns
// that into exit 2. Opening also creates or migrates the schema.
std::unique_ptr<ks::collect::SubmissionDb> open_database(const ks::tool::Args& args, bool create,
                                                         const std::string& command) {
  std::string error;
  const auto where = database_of(args, create, error);
  if (!where) {
    std::cerr << "keystave-data collect codes " << command << ": " << error << "\n";
    return nullptr;
  }
  return ks::collect::SubmissionDb::open(*where);
}

// The new code from standard input: typed at a terminal without echo, or piped in.
// Surrounding white space goes, as the app trims the code a tester types.
std::optional<std::string> read_new_code(std::string& error) {
  std::string text;
  if (::isatty(STDIN_FILENO)) {
    std::cerr << "New access code (not shown): " << std::flush;
    termios before{};
    // Echo is turned off only when the terminal settings could be read; otherwise the code is read
    // with echo left as it was.
    const bool quiet = ::tcgetattr(STDIN_FILENO, &before) == 0;
    if (quiet) {
      termios hidden = before;
      hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    }
    std::getline(std::cin, text);
    // The saved settings are restored whether or not the read succeeded. TCSAFLUSH also drops any
    // input not yet read.
    if (quiet) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
    // The user's Enter was not echoed, so this newline ends the prompt line.
    std::cerr << "\n";
  } else {
    // More than a code could be is refused without being read whole.
    constexpr std::size_t kReadLimit = 64 << 10;
    char buffer[4096];
    // Reading stops as soon as more than 65536 bytes are held, so at most one further 4096-byte
    // block is read past the limit. Piped input is read to its end, not just its first line.
    while (text.size() <= kReadLimit) {
      std::cin.read(buffer, sizeof buffer);
      // The last partial block still counts: read() fails at end of file, but gcount reports how
      // much it did read.
      if (std::cin.gcount() <= 0) break;
      text.append(buffer, static_cast<std::size_t>(std::cin.gcount()));
    }
    if (text.size() > kReadLimit) {
      error = "the code is too long: use at most " + std::to_string(ks::collect::kMaxCodeLength) +
              " characters";
      return std::nullopt;
    }
  }
  // Only leading and trailing white space is removed, so any inner line breaks stay and are judged
  // by new_code_problem.
  std::string code = ks::strip(text);
  if (code.empty()) {
    error =
        "no code on standard input: type it or pipe it in (a code is never taken from the "
        "command line)";
    return std::nullopt;
  }
  if (const auto problem = ks::collect::new_code_problem(code)) {
    error = *problem;
    return std::nullopt;
  }
  return code;
}

// Fractional seconds are dropped, and gmtime_r gives UTC whatever the local time zone is. The 20
// characters of text plus the terminator fit in the 32-byte buffer.
std::string utc_time(double epoch_seconds) {
  const auto t = static_cast<std::time_t>(epoch_seconds);
  std::tm parts{};
  ::gmtime_r(&t, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

int run_add(const ks::tool::Args& args) {
  const std::string label = args.value("--label");
  // Reading each byte as unsigned lets UTF-8 bytes of 0x80 and above through; only C0 controls and
  // DEL are refused.
  for (const unsigned char c : label) {
    if (c < 0x20 || c == 0x7f) {
      std::cerr << "keystave-data collect codes add: --label may not hold control characters\n";
      return 2;
    }
  }
  if (label.size() > kMaxLabelLength) {
    std::cerr << "keystave-data collect codes add: --label is longer than " << kMaxLabelLength
              << " bytes\n";
    return 2;
  }
  std::string error;
  // Read before anything is opened or made, so a refused code leaves no trace.
  const auto code = read_new_code(error);
  if (!code) {
    std::cerr << "keystave-data collect codes add: " << error << "\n";
    return 1;
  }
  try {
    const auto db = open_database(args, true, "add");
    if (!db) return 2;
    StoredCodes codes(db->connection());
    // Returns no id when an unrevoked stored code equals this one. The id is the only thing
    // printed on standard output, so a script can capture it.
    const auto id = codes.add(*code, label, ks::SystemClock().now());
    if (!id) {
      std::cerr << "keystave-data collect codes add: an unrevoked code in the database is "
                   "already this one\n";
      return 1;
    }
    std::cout << *id << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "keystave-data collect codes add: " << e.what() << "\n";
    return 1;
  }
}

int run_revoke(const ks::tool::Args& args) {
  const std::string& text = args.positional.at(0);
  // Eighteen digits at most keeps stoll below the int64 maximum, which has 19 digits. Signs are
  // refused too, so "-1" and "+5" both fail this check.
  if (text.empty() || text.size() > 18 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    std::cerr << "keystave-data collect codes revoke: ID is a code's number, as "
                 "`keystave-data collect codes list` shows it\n";
    return 2;
  }
  const std::int64_t id = std::stoll(text);
  try {
    // Passing false means a missing SQLite file is reported rather than created.
    const auto db = open_database(args, false, "revoke");
    if (!db) return 2;
    switch (StoredCodes(db->connection()).revoke(id, ks::SystemClock().now())) {
      case ks::collect::RevokeOutcome::revoked:
        std::cout << "revoked access code " << id << "\n";
        return 0;
      case ks::collect::RevokeOutcome::already_revoked:
        std::cout << "access code " << id << " was already revoked\n";
        return 0;
      case ks::collect::RevokeOutcome::unknown:
        std::cerr << "keystave-data collect codes revoke: no access code " << id
                  << " in the database\n";
        return 1;
    }
    // Reached only for a value the switch does not list, so every path still returns a status.
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "keystave-data collect codes revoke: " << e.what() << "\n";
    return 1;
  }
}

int run_list(const ks::tool::Args& args) {
  try {
    const auto db = open_database(args, false, "list");
    if (!db) return 2;
    const auto codes = StoredCodes(db->connection()).list();
    if (codes.empty()) {
      std::cout << "no access codes in the database\n";
      return 0;
    }
    // Each row is formatted into 160 bytes; snprintf truncates anything longer. The label is added
    // outside this buffer.
    char line[160];
    std::snprintf(line, sizeof line, "%-6s  %-20s  %-28s  %s\n", "ID", "CREATED", "STATE", "LABEL");
    std::cout << line;
    for (const auto& c : codes) {
      // "revoked " plus the 20-character time is 28 characters, exactly the STATE column's width.
      const std::string state =
          c.revoked_at ? "revoked " + utc_time(*c.revoked_at) : std::string("active");
      std::snprintf(line, sizeof line, "%-6lld  %-20s  %-28s  ", static_cast<long long>(c.id),
                    utc_time(c.created_at).c_str(), state.c_str());
      // The label is joined after the padded columns, and rstrip removes the trailing padding when
      // the label is empty.
      std::cout << ks::rstrip(line + c.label) << "\n";
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "keystave-data collect codes list: " << e.what() << "\n";
    return 1;
  }
}

const std::vector<ks::tool::Option> kWhere = {{"--database", "FILE|postgresql://..."},
                                              {"--store", "DIR"}};

// The location options come first in each subcommand's list, ahead of its own options.
std::vector<ks::tool::Option> with_where(std::vector<ks::tool::Option> options) {
  options.insert(options.begin(), kWhere.begin(), kWhere.end());
  return options;
}

const ks::tool::Register add_reg{{"collect codes add",
                                  {},
                                  with_where({{"--label", "TEXT"}}),
                                  "store a new access code read from standard input; prints its id",
                                  run_add}};
const ks::tool::Register revoke_reg{{"collect codes revoke",
                                     {"ID"},
                                     with_where({}),
                                     "refuse an access code from the next request on",
                                     run_revoke}};
const ks::tool::Register list_reg{{"collect codes list",
                                   {},
                                   with_where({}),
                                   "the stored access codes: id, created, state, label",
                                   run_list}};

}  // namespace
